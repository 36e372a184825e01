// Archives made to break the reader: entries placed outside the data or on top
// of each other, data that goes on past its declared size, sizes that only
// claim to be large. Each must give the archive's own error, allocate no more
// than the bytes it really holds, and leave the archive as it was.

#include "ZipTestSupport.h"

#include <TestSupport.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <string>

using namespace ziptest;

namespace {

void Put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xFF)).append(char(v >> 8));
}

void Put32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

void Put32At(QByteArray &b, qint64 at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

quint32 Get32At(const QByteArray &b, qint64 at)
{
    quint32 v;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

/** One entry's record fields as an archive states them. */
struct Claim {
    QByteArray name = "p.xml";
    quint16 method = zcDeflate;
    quint32 crc = 0;
    quint32 usize = 0;
};

/** The end record for `count` records of `dirSize` bytes at `dirAt`. */
QByteArray EndRecord(quint16 count, quint32 dirSize, quint32 dirAt)
{
    QByteArray e;
    Put32(e, 0x06054b50);
    Put16(e, 0);
    Put16(e, 0);
    Put16(e, count);
    Put16(e, count);
    Put32(e, dirSize);
    Put32(e, dirAt);
    Put16(e, 0);
    return e;
}

QByteArray CentralRecord(const Claim &c, quint32 csize, quint32 localAt)
{
    QByteArray r;
    Put32(r, 0x02014b50);
    Put16(r, 20);
    Put16(r, 20);
    Put16(r, 0x0800);
    Put16(r, c.method);
    Put32(r, 0x00210000);
    Put32(r, c.crc);
    Put32(r, csize);
    Put32(r, c.usize);
    Put16(r, quint16(c.name.size()));
    Put16(r, 0);
    Put16(r, 0);
    Put16(r, 0);
    Put16(r, 0);
    Put32(r, 0);
    Put32(r, localAt);
    return r + c.name;
}

/** An archive of one entry whose data and stated fields are given as they are. */
QByteArray OneEntryArchive(const Claim &c, const QByteArray &data)
{
    QByteArray local;
    Put32(local, 0x04034b50);
    Put16(local, 20);
    Put16(local, 0x0800);
    Put16(local, c.method);
    Put32(local, 0x00210000);
    Put32(local, c.crc);
    Put32(local, quint32(data.size()));
    Put32(local, c.usize);
    Put16(local, quint16(c.name.size()));
    Put16(local, 0);
    const QByteArray body = local + c.name + data;
    const QByteArray central = CentralRecord(c, quint32(data.size()), 0);
    return body + central + EndRecord(1, quint32(central.size()), quint32(body.size()));
}

quint32 Crc(const QByteArray &b)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(b.constData()), uInt(b.size())));
}

/** Raw deflate of `text`, flushed to a block boundary but not finished. */
QByteArray DeflateOpen(const QByteArray &text)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(text.size()))) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.constData()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_SYNC_FLUSH);
    out.resize(out.size() - int(z.avail_out));
    deflateEnd(&z);
    return out;
}

QByteArray DeflateFinished(const QByteArray &text)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(text.size()))) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.constData()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - int(z.avail_out));
    deflateEnd(&z);
    return out;
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

/** The file's bytes, empty when there is no such file. */
QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/** The process's peak of virtual memory, in bytes. */
qint64 PeakVirtualMemory()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmPeak:", 0) == 0)
            return std::stoll(line.substr(7)) * 1024;
    return 0;
}

/** Every way to read entry 0, each giving its bytes or its error message. */
struct Outcome {
    QString whole, raw, stream, extract;
    QByteArray wholeBytes, rawBytes, streamBytes, extractBytes;
};

Outcome ReadEveryWay(const QByteArray &archive)
{
    Outcome o;
    OpenArchive a(archive, zmRead);
    o.whole = ZipError([&] { a.zip.Read(0, o.wholeBytes); });
    o.raw = ZipError([&] { TZipFileEx::ExpandRaw(a.zip.ReadRaw(0), o.rawBytes); });
    o.stream = ZipError([&] {
        TZipHeader local;
        std::unique_ptr<QIODevice> s = a.zip.Read(0, local);
        o.streamBytes = s->readAll();
    });
    QTemporaryDir tmp;
    o.extract = ZipError([&] { a.zip.Extract(0, tmp.path()); });
    o.extractBytes = FileBytes(tmp.filePath(a.zip.GetFileName(0)));
    // A stopped extraction leaves nothing behind, not even its scratch file.
    if (o.extract != QStringLiteral("<no error>")) {
        EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
    return o;
}

QByteArray Repeat(const char *text, int times)
{
    return QByteArray(text).repeated(times);
}

} // namespace

TEST(ZipDamagedInput, EntriesOutsideTheDataOrOnTopOfEachOtherAreRefusedAtOpen)
{
    const QByteArray good = MakeArchive({{QStringLiteral("a.xml"), Bytes(4000, true, 1), zcDeflate},
                                         {QStringLiteral("b.bin"), Bytes(500, false, 2), zcStored}});
    const qint64 cd = Get32At(good, good.size() - 22 + 16);
    const qint64 second = cd + 46 + 5; // the second record, after "a.xml"
    const quint32 secondAt = Get32At(good, second + 42);
    // The smallest archive of the kind: one central record and no local header.
    const QByteArray lone = [] {
        const QByteArray central = CentralRecord(Claim{"a", zcStored, 0, 0}, 0, 0xFFFFFFFFu);
        return central + EndRecord(1, quint32(central.size()), 0);
    }();
    const struct {
        const char *what;
        QByteArray archive;
    } cases[] = {
        {"a lone record with its header at 4 GiB", lone},
        {"a header far past the end", [&] { QByteArray b = good; Put32At(b, cd + 42, 0x2E740001u); return b; }()},
        {"a header inside the directory", [&] { QByteArray b = good; Put32At(b, second + 42, quint32(cd - 10)); return b; }()},
        {"two records, one header", [&] { QByteArray b = good; Put32At(b, second + 42, 0); return b; }()},
        {"data running into the next entry", [&] { QByteArray b = good; Put32At(b, cd + 20, secondAt); return b; }()},
        {"data running into the directory", [&] { QByteArray b = good; Put32At(b, second + 20, 0x7FFFFFF0u); return b; }()},
    };
    QTemporaryDir tmp;
    for (const auto &c : cases) {
        for (TZipMode mode : {zmRead, zmReadWrite}) {
            QByteArray bytes = c.archive;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadWrite);
            TZipFileEx zip;
            EXPECT_EQ(ZipError([&] { zip.Open(&buffer, mode); }), QStringLiteral("Error reading zip file")) << c.what;
            EXPECT_EQ(zip.Mode(), zmClosed);
            zip.Close();
            EXPECT_EQ(bytes, c.archive) << c.what;
        }
        // From a file, nothing is written either: the file keeps its bytes.
        const QString path = tmp.filePath(QStringLiteral("damaged.zip"));
        WriteFile(path, c.archive);
        {
            TZipFileEx zip;
            EXPECT_EQ(ZipError([&] { zip.Open(path, zmReadWrite); }), QStringLiteral("Error reading zip file")) << c.what;
            EXPECT_NO_THROW(zip.Delete(QStringLiteral("a")));
        }
        EXPECT_EQ(FileBytes(path), c.archive) << c.what;
    }

    // Entries listed out of their order in the file are fine, and deleting
    // one of them moves the right bytes.
    QByteArray swapped = good;
    const QByteArray first = good.mid(cd, 51), rest = good.mid(second, 46 + 5);
    swapped.replace(cd, 51 + 51, rest + first);
    OpenArchive a(swapped, zmReadWrite);
    ASSERT_EQ(a.zip.FileNames(), (QStringList{QStringLiteral("b.bin"), QStringLiteral("a.xml")}));
    a.zip.Delete(QStringLiteral("a.xml"));
    a.zip.Close();
    OpenArchive back(a.bytes, zmRead);
    QByteArray got;
    back.zip.Read(QStringLiteral("b.bin"), got);
    EXPECT_EQ(got, Bytes(500, false, 2));
    EXPECT_EQ(back.zip.FileCount(), 1);
}

TEST(ZipDamagedInput, EveryReadTakesExactlyTheDeclaredBytes)
{
    const QByteArray content = Repeat("page content ", 20);
    // Data that inflates to the content and one byte more, then breaks.
    const QByteArray runsOn = DeflateOpen(content + "X") + QByteArray(1, '\x07');
    const QByteArray zeros(3 * 1024 * 1024, '\0');
    const QByteArray head = zeros.left(1024 * 1024);
    const struct {
        const char *what;
        Claim claim;
        QByteArray data;
        QByteArray expected; // empty: every way fails
    } cases[] = {
        {"data that breaks after the declared bytes", {"p.xml", zcDeflate, Crc(content), quint32(content.size())}, runsOn, content},
        {"data that goes on after the declared bytes", {"z.bin", zcDeflate, Crc(head), quint32(head.size())},
         DeflateFinished(zeros), head},
        {"data that ends before the declared bytes", {"p.xml", zcDeflate, Crc(content + "X"), quint32(content.size() + 2)},
         DeflateFinished(content + "X"), {}},
        {"data that breaks before the declared bytes", {"p.xml", zcDeflate, 0, quint32(content.size() + 10)}, runsOn, {}},
        {"the right bytes with a wrong checksum", {"p.xml", zcDeflate, Crc(content) ^ 1, quint32(content.size())}, runsOn, {}},
    };
    for (const auto &c : cases) {
        const Outcome o = ReadEveryWay(OneEntryArchive(c.claim, c.data));
        if (c.expected.isEmpty()) {
            EXPECT_NE(o.whole, QStringLiteral("<no error>")) << c.what;
            EXPECT_NE(o.raw, QStringLiteral("<no error>")) << c.what;
            EXPECT_NE(o.stream, QStringLiteral("<no error>")) << c.what;
            EXPECT_NE(o.extract, QStringLiteral("<no error>")) << c.what;
            continue;
        }
        EXPECT_EQ(o.whole + o.raw + o.stream + o.extract, QStringLiteral("<no error>").repeated(4)) << c.what;
        EXPECT_EQ(o.wholeBytes, c.expected) << c.what;
        EXPECT_EQ(o.rawBytes, c.expected) << c.what;
        EXPECT_EQ(o.streamBytes, c.expected) << c.what;
        EXPECT_EQ(o.extractBytes, c.expected) << c.what;
    }
}

TEST(ZipDamagedInput, AStreamedReadChecksTheCrcAtItsEnd)
{
    for (quint16 method : {zcStored, zcDeflate}) {
        const QByteArray data = Bytes(50000, method == zcDeflate, 5);
        QByteArray bytes = MakeArchive({{QStringLiteral("e.bin"), data, method}});
        OpenArchive probe(bytes, zmRead);
        const TZipHeader h = probe.zip.GetFileInfo(0);
        // A changed byte of stored data, or a changed checksum of deflated data
        // (changing its bits would more likely break the stream itself).
        if (method == zcStored)
            bytes[30 + h.FileNameLength + 40000] = char(bytes[30 + h.FileNameLength + 40000] ^ 0x10);
        else
            Put32At(bytes, h.FileNameLength + 30 + h.CompressedSize + 16, h.CRC32 ^ 0x100);
        OpenArchive a(bytes, zmRead);
        TZipHeader local;
        std::unique_ptr<QIODevice> s = a.zip.Read(0, local);
        // Every byte before the last read comes out; the last read raises.
        QByteArray got = s->read(data.size() - 100);
        EXPECT_EQ(got.size(), data.size() - 100);
        const QString err = ZipError([&] { s->read(100); });
        EXPECT_EQ(err, QStringLiteral("Zip entry \"e.bin\" is damaged: CRC check failed")) << method;
    }
    // An empty entry with a checksum that is not the empty one.
    QByteArray empty = OneEntryArchive(Claim{"e.bin", zcStored, 7, 0}, QByteArray());
    OpenArchive a(empty, zmRead);
    TZipHeader local;
    std::unique_ptr<QIODevice> s = a.zip.Read(0, local);
    EXPECT_EQ(ZipError([&] { s->readAll(); }), QStringLiteral("Zip entry \"e.bin\" is damaged: CRC check failed"));
}

TEST(ZipDamagedInput, ALargeDeclaredSizeAllocatesOnlyWhatComesOut)
{
    // 0xFFFFFFFF bytes declared over the fewest compressed bytes the ratio
    // allows; the data breaks at once.
    const quint32 usize = 0xFFFFFFFFu;
    const QByteArray data(int((quint64(usize) + 999) / 1000), '\0');
    const QByteArray archive = OneEntryArchive(Claim{"big", zcDeflate, 0, usize}, data);
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("big.zip"));
    WriteFile(path, archive);

    const qint64 before = PeakVirtualMemory();
    const Outcome o = ReadEveryWay(archive);
    EXPECT_EQ(o.whole, QStringLiteral("Error reading zip file"));
    EXPECT_TRUE(o.raw.endsWith(QStringLiteral("is damaged: its data cannot be expanded"))) << o.raw.toStdString();
    EXPECT_EQ(o.stream, QStringLiteral("Error reading zip file"));
    EXPECT_EQ(o.extract, QStringLiteral("Error reading zip file"));
    TZipFileEx fromFile;
    fromFile.Open(path, zmRead);
    QByteArray got;
    EXPECT_EQ(ZipError([&] { fromFile.Read(0, got); }), QStringLiteral("Error reading zip file"));
    fromFile.Close();
    EXPECT_LT(PeakVirtualMemory() - before, qint64(256) * 1024 * 1024);
    EXPECT_EQ(FileBytes(path), archive);

    // A raw entry made by hand gets the archive's limits again.
    TZipRawEntry raw;
    raw.Holder = QByteArray(100, '\0');
    raw.CompressedSize = 100;
    raw.UncompressedSize = usize;
    raw.CompressionMethod = zcDeflate;
    raw.Name = QStringLiteral("made");
    raw.Valid = true;
    EXPECT_EQ(ZipError([&] { TZipFileEx::ExpandRaw(raw, got); }),
              QStringLiteral("Zip entry \"made\" expands more than 1000 times; refused"));
    raw.CompressedSize = 200;
    EXPECT_EQ(ZipError([&] { TZipFileEx::ExpandRaw(raw, got); }),
              QStringLiteral("Zip entry \"made\" is damaged: its data runs past the end of the archive"));
}

TEST(ZipDamagedInput, TheFourGigabyteLimitCountsTheEndRecord)
{
    // An empty archive whose directory starts just under 4 GiB: a sparse file.
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("edge.zip"));
    const quint32 dirAt = 0xFFFFFFFFu - 10;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(dirAt));
        ASSERT_TRUE(f.seek(dirAt));
        f.write(EndRecord(0, 0, dirAt));
    }
    const qint64 size = QFileInfo(path).size();
    TZipFileEx zip;
    zip.Open(path, zmReadWrite);
    EXPECT_EQ(ZipError([&] { zip.Close(); }), QStringLiteral("Zip file too large (more than 4 GB)"));
    EXPECT_EQ(QFileInfo(path).size(), size);
}

TEST(ZipDamagedInput, TheInputsFuzzingFoundGiveTheirErrors)
{
    // The stored fuzz corpus, replayed here by name with what each must give.
    const QString corpus = QStringLiteral(ZV_TEST_DATA_DIR "/../../fuzz-corpus/zip_buffer/");
    const struct {
        const char *file;
        const char *openError; // opened read-write from a buffer
        int entries;
    } cases[] = {
        {"delete-offset-ffffffff.zip", "Error reading zip file", 0},
        {"delete-offset-found.zip", "Error reading zip file", 0},
        {"stream-vs-whole.zip", "<no error>", 1},
        {"stream-vs-whole-found.zip", nullptr, -1}, // whatever it gives, every way agrees
    };
    for (const auto &c : cases) {
        const QByteArray input = FileBytes(corpus + QLatin1String(c.file));
        ASSERT_FALSE(input.isEmpty()) << c.file;
        QByteArray bytes = input;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        TZipFileEx zip;
        const QString err = ZipError([&] { zip.Open(&buffer, zmReadWrite); });
        if (c.openError) {
            EXPECT_EQ(err, QLatin1String(c.openError)) << c.file;
        }
        zip.Close();
        if (err != QStringLiteral("<no error>")) {
            EXPECT_EQ(bytes, input) << c.file << " was written to";
            continue;
        }
        if (c.entries >= 0) {
            EXPECT_EQ(OpenArchive(input, zmRead).zip.FileCount(), c.entries) << c.file;
        }
        if (OpenArchive(input, zmRead).zip.FileCount() == 0)
            continue;
        const Outcome o = ReadEveryWay(input);
        EXPECT_EQ(o.whole == QStringLiteral("<no error>"), o.stream == QStringLiteral("<no error>")) << c.file;
        EXPECT_EQ(o.whole == QStringLiteral("<no error>"), o.raw == QStringLiteral("<no error>")) << c.file;
        EXPECT_EQ(o.whole == QStringLiteral("<no error>"), o.extract == QStringLiteral("<no error>")) << c.file;
        EXPECT_EQ(o.wholeBytes, o.streamBytes) << c.file;
        if (o.whole == QStringLiteral("<no error>")) {
            EXPECT_EQ(o.wholeBytes, o.extractBytes) << c.file;
        }
    }
}
