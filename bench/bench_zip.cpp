// The zip archive against raw zlib doing the same work, on a project-sized
// archive: 1,000 deflated XML entries of about 50 KB and 100 stored
// picture-like entries of about 100 KB.
#include "BenchSupport.h"

#include <document/ZipFileEx.h>

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QString>

#include <zlib.h>

#include <cstring>

namespace {

// Times the archive class and a hand-written equivalent over the same prepared data, then prints
// each pair's ratio. Two fixtures, each built once on first use, hold a finished archive and the
// offsets the raw versions need. The read, write and directory benchmarks leave the fixtures as
// they are, while the replace and delete ones change a fresh copy made with the clock paused. The
// raw versions skip the container's bookkeeping, so a ratio shows what that adds. The ratios look
// benchmarks up by name after the run, so function names and ratio strings must change together.
struct TBenchEntry {
    QString name;
    QByteArray data;
    // zcStored or zcDeflate. It goes to Add and also picks the branch in the raw loops, so both
    // sides treat an entry alike.
    quint16 method;
};

// XML with varying numbers and names, so it compresses like real page data
// (several times, not hundreds of times).
QByteArray MakeXml(int size, quint32 seed)
{
    QByteArray out;
    // The loop may pass size by most of one control, under 200 bytes, and the closing tag follows.
    // The extra 256 covers both, so the buffer is not reallocated.
    out.reserve(size + 256);
    // Unsigned arithmetic wraps, which is wanted here: neighbouring seeds start far apart, and a
    // given seed yields the same page on every run.
    quint32 x = seed * 2654435761u + 7;
    auto next = [&x] {
        x = x * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles, so they are dropped. What is
        // left is a 24-bit number.
        return x >> 8;
    };
    static const char *kinds[] = {"Button", "Label", "TextInput", "Image", "Rectangle", "Icon", "Group"};
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<page version=\"4.6\">\n";
    while (out.size() < size) {
        out += "  <control type=\"";
        out += kinds[next() % 7];
        out += "\" id=\"" + QByteArray::number(next() % 100000) + "\" x=\"" + QByteArray::number(next() % 1280)
            + "\" y=\"" + QByteArray::number(next() % 4000) + "\" w=\"" + QByteArray::number(next() % 400)
            + "\" h=\"" + QByteArray::number(next() % 300) + "\">\n";
        out += "    <controlProperties><basic color=\"" + QByteArray::number(next()) + "\" alpha=\""
            + QByteArray::number(next() % 100) + "\"/><textSet text=\"Item+" + QByteArray::number(next() % 5000)
            + "\"/></controlProperties>\n  </control>\n";
    }
    out += "</page>\n";
    return out;
}

// entries, compressed and offsets run in parallel: index i means the same archive entry in all
// three. This holds as long as FileInfos lists entries in the order they were added.
struct TFixture {
    QList<TBenchEntry> entries;
    QByteArray archive;
    QList<QByteArray> compressed; // each entry's bytes as stored in the archive
    int middleXml = 0; // a deflated page near the middle
    int middlePic = 0; // a stored picture near the middle
    qint64 dirAt = 0;
    QList<qint64> offsets;

    TFixture()
    {
        int xml = 0, pic = 0;
        // Positions 10, 21, 32 and so on become pictures, which gives 100 pictures and 1,000 pages
        // out of 1,100.
        for (int i = 0; i < 1100; ++i) {
            // A picture after every tenth page, as a project's images interleave.
            if (i % 11 == 10)
                entries.append({QStringLiteral("Images/img%1.png").arg(pic), zvbench::NoiseBytes(100 * 1024, 9000 + pic), zcStored}), ++pic;
            else
                entries.append({QStringLiteral("Pages/page%1.xml").arg(xml), MakeXml(50 * 1024, xml), zcDeflate}), ++xml;
        }
        QBuffer buf(&archive);
        buf.open(QIODevice::ReadWrite);
        TZipFileEx zip;
        zip.Open(&buf, zmWrite);
        for (const TBenchEntry &e : entries)
            zip.Add(e.data, e.name, e.method);
        zip.Close();

        // The archive just written is read back through the same buffer, so the offsets come from
        // the real file and not from a calculation.
        buf.seek(0);
        zip.Open(&buf, zmRead);
        const QList<TZipHeader> infos = zip.FileInfos();
        for (const TZipHeader &h : infos) {
            // A local header has 30 fixed bytes, then the name and the extra field, then the data.
            // The sum is right only while the lengths in the listed header equal those in the
            // local one.
            const qint64 at = h.LocalHeaderOffset + 30 + h.FileNameLength + h.ExtraFieldLength;
            compressed.append(archive.mid(at, h.CompressedSize));
        }
        for (const TZipHeader &h : infos)
            offsets.append(h.LocalHeaderOffset);
        // The search starts at 1100 / 2 = 550. As 550 % 11 is 0 that is already a page, and the
        // picture search goes on to 560, where 560 % 11 is 10. Neither loop checks for the end;
        // they stop because any eleven neighbours include both kinds.
        middleXml = middlePic = infos.size() / 2;
        while (entries[middleXml].method != zcDeflate)
            ++middleXml;
        while (entries[middlePic].method != zcStored)
            ++middlePic;
        // The end record is the last 22 bytes when the archive has no comment, and the directory's
        // offset is the four bytes at 16 within it. Copying four bytes into a zeroed 64-bit field
        // gives the right number on a little-endian machine.
        std::memcpy(&dirAt, archive.constData() + archive.size() - 22 + 16, 4);
        zip.Close();
    }

    // Where the entry after `index` starts, and how many bytes follow up to the directory.
    qint64 NextAt(int index) const { return offsets[index + 1]; }
    qint64 Tail(int index) const { return dirAt - NextAt(index); }
};

// The local static is built on the first call and shared from then on, so benchmarks must copy the
// archive before changing it.
const TFixture &Fixture()
{
    static const TFixture f;
    return f;
}

void BM_ReadAllZip(benchmark::State &state)
{
    const TFixture &f = Fixture();
    QByteArray archive = f.archive;
    QBuffer buf(&archive);
    buf.open(QIODevice::ReadOnly);
    for (auto _ : state) {
        // The previous pass left the buffer's position elsewhere, and each pass is to open the
        // archive from its start.
        buf.seek(0);
        TZipFileEx zip;
        zip.Open(&buf, zmRead);
        const int n = zip.FileCount();
        for (int i = 0; i < n; ++i) {
            // A new array for each entry, so allocating the output is part of the time, as it is
            // in the raw loop.
            QByteArray out;
            zip.Read(i, out);
            benchmark::DoNotOptimize(out.constData());
        }
        zip.Close();
    }
    // Counts archive bytes, not unpacked ones. The raw version uses the same figure, so the two
    // throughputs can be compared.
    state.SetBytesProcessed(state.iterations() * f.archive.size());
}

void BM_ReadAllInflate(benchmark::State &state)
{
    const TFixture &f = Fixture();
    for (auto _ : state) {
        for (int i = 0; i < f.entries.size(); ++i) {
            const QByteArray &in = f.compressed[i];
            // The unpacked size is known from the fixture, so one buffer of exact size is enough
            // and no time goes into clearing it.
            QByteArray out(f.entries[i].data.size(), Qt::Uninitialized);
            if (f.entries[i].method == zcStored) {
                std::memcpy(out.data(), in.constData(), in.size());
            } else {
                z_stream z{};
                // Negative window bits select raw deflate data without the zlib header and
                // trailer, which is how a zip entry holds it. With the zeroed stream, zlib uses
                // its own allocator.
                inflateInit2(&z, -MAX_WBITS);
                z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
                z.avail_in = uInt(in.size());
                z.next_out = reinterpret_cast<Bytef *>(out.data());
                z.avail_out = uInt(out.size());
                inflate(&z, Z_FINISH);
                inflateEnd(&z);
            }
            benchmark::DoNotOptimize(out.constData());
        }
    }
    state.SetBytesProcessed(state.iterations() * f.archive.size());
}

void BM_WriteAllZip(benchmark::State &state)
{
    const TFixture &f = Fixture();
    for (auto _ : state) {
        // Starts empty on each pass, so growing the buffer to the full archive size is timed too.
        QBuffer buf;
        buf.open(QIODevice::ReadWrite);
        TZipFileEx zip;
        zip.Open(&buf, zmWrite);
        for (const TBenchEntry &e : f.entries)
            zip.Add(e.data, e.name, e.method);
        zip.Close();
        benchmark::DoNotOptimize(buf.data().constData());
    }
}

void BM_WriteAllDeflate(benchmark::State &state)
{
    const TFixture &f = Fixture();
    for (auto _ : state) {
        QByteArray out;
        for (const TBenchEntry &e : f.entries) {
            if (e.method == zcStored) {
                // Stored data is only appended. No headers or directory are written in this loop,
                // so the output is not a readable archive.
                out.append(e.data);
                continue;
            }
            z_stream z{};
            deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            const qint64 at = out.size();
            // Grown by the worst case so that a single Z_FINISH call can complete, then cut back
            // to total_out below. The output pointer is taken after this resize because growing
            // may move the array.
            out.resize(at + qint64(deflateBound(&z, uLong(e.data.size()))));
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(e.data.constData()));
            z.avail_in = uInt(e.data.size());
            z.next_out = reinterpret_cast<Bytef *>(out.data() + at);
            z.avail_out = uInt(out.size() - at);
            deflate(&z, Z_FINISH);
            out.resize(at + qint64(z.total_out));
            deflateEnd(&z);
        }
        benchmark::DoNotOptimize(out.constData());
    }
}

// Replace = delete in place + add at the end. The picture is stored, so what is
// timed is the container's own work; the page adds deflating its new content.
void ReplaceInArchive(benchmark::State &state, int index, bool deleteOnly)
{
    const TFixture &f = Fixture();
    const TBenchEntry &e = f.entries[index];
    for (auto _ : state) {
        state.PauseTiming();
        // A plain copy would share the fixture's bytes and be duplicated at the first write,
        // inside the timed part.
        QByteArray archive(f.archive.constData(), f.archive.size()); // unshared, as a loaded project is
        QBuffer buf(&archive);
        buf.open(QIODevice::ReadWrite);
        TZipFileEx zip;
        zip.Open(&buf, zmReadWrite);
        state.ResumeTiming();
        zip.Delete(e.name);
        // A replacement includes Close in its time. A deletion stops the clock first, so only
        // Delete itself is measured.
        if (!deleteOnly) {
            zip.Add(e.data, e.name, e.method);
            zip.Close();
        }
        benchmark::DoNotOptimize(archive.constData());
        if (deleteOnly) {
            state.PauseTiming();
            zip.Close();
            state.ResumeTiming();
        }
    }
}

// The raw work: move the tail over the entry; for the page also deflate it once.
void MoveTail(benchmark::State &state, int index, bool deflateToo)
{
    const TFixture &f = Fixture();
    // For the picture at 560 the tail is the 539 entries after it, moved down to where the picture
    // began. The directory is neither moved nor rewritten.
    const qint64 from = f.NextAt(index), to = f.offsets[index], tail = f.Tail(index);
    const QByteArray &data = f.entries[index].data;
    // Allocated once outside the loop, large enough for one-call deflate, so the timed part holds
    // no output allocation.
    QByteArray out(int(compressBound(uLong(data.size()))) + 64, Qt::Uninitialized);
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray archive(f.archive.constData(), f.archive.size());
        state.ResumeTiming();
        // Source and target overlap whenever the tail is longer than the removed entry, so memcpy
        // would not do.
        std::memmove(archive.data() + to, archive.constData() + from, size_t(tail));
        if (deflateToo) {
            z_stream z{};
            deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
            z.avail_in = uInt(data.size());
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = uInt(out.size());
            deflate(&z, Z_FINISH);
            deflateEnd(&z);
        }
        benchmark::DoNotOptimize(archive.constData());
        benchmark::DoNotOptimize(out.constData());
    }
}

void BM_ReplaceMiddleZip(benchmark::State &state) { ReplaceInArchive(state, Fixture().middlePic, false); }
void BM_DeleteMiddleZip(benchmark::State &state) { ReplaceInArchive(state, Fixture().middlePic, true); }
// The baseline for both replacing and deleting the picture. It does not copy the picture back to
// the end, so that copy counts towards the replace ratio.
void BM_ReplaceMiddleMemmove(benchmark::State &state) { MoveTail(state, Fixture().middlePic, false); }
void BM_ReplacePageZip(benchmark::State &state) { ReplaceInArchive(state, Fixture().middleXml, false); }
void BM_ReplacePageMemmoveDeflate(benchmark::State &state) { MoveTail(state, Fixture().middleXml, true); }

// A project's directory: 1,000 pages, its index and a configuration entry.
// The entries are tiny; only the directory is timed.
struct TDirFixture {
    QByteArray archive;
    qint64 dirAt = 0;
    // The number of directory records, 1,002 with the two extra entries. The raw walk uses it as
    // its only stopping condition.
    int count = 0;

    TDirFixture()
    {
        QBuffer buf(&archive);
        buf.open(QIODevice::ReadWrite);
        TZipFileEx zip;
        zip.Open(&buf, zmWrite);
        for (int i = 0; i < 1000; ++i)
            zip.Add(QByteArray("<page/>"), QStringLiteral("Pages/B0000000-0000-4000-8000-%1.xml").arg(i, 12, 10, QLatin1Char('0')),
                    zcStored);
        zip.Add(QByteArray("<publish/>"), QStringLiteral("Config/Publish.xml"), zcStored);
        zip.Add(QByteArray("<project/>"), QStringLiteral("Main.zvk"), zcStored);
        count = zip.FileCount();
        zip.Close();
        // Same reading of the end record as in TFixture, with the same need for an archive without
        // a comment.
        std::memcpy(&dirAt, archive.constData() + archive.size() - 22 + 16, 4);
    }
};

const TDirFixture &DirFixture()
{
    static const TDirFixture f;
    return f;
}

// What opening a project asks of the archive before any entry is read: the
// directory, the index, a configuration entry and one that is absent.
void BM_OpenDirectoryZip(benchmark::State &state)
{
    const TDirFixture &f = DirFixture();
    QByteArray archive = f.archive;
    QBuffer buf(&archive);
    buf.open(QIODevice::ReadOnly);
    // The two names present were added last and the third matches nothing, so a lookup scanning
    // from the front would pass nearly the whole directory each time.
    const QString index = QStringLiteral("Main.zvk"), config = QStringLiteral("Config/Publish.xml"),
                  absent = QStringLiteral("Config/Absent.xml");
    for (auto _ : state) {
        buf.seek(0);
        TZipFileEx zip;
        zip.Open(&buf, zmRead);
        benchmark::DoNotOptimize(zip.IndexOf(index));
        benchmark::DoNotOptimize(zip.IndexOf(config));
        benchmark::DoNotOptimize(zip.IndexOf(absent));
        zip.Close();
    }
}

// The least any reader does: step over every record reading its fixed fields.
void BM_OpenDirectoryWalk(benchmark::State &state)
{
    const TDirFixture &f = DirFixture();
    const auto *base = reinterpret_cast<const uchar *>(f.archive.constData());
    auto get16 = [](const uchar *p) { return quint32(p[0] | (p[1] << 8)); };
    // Each byte is widened before shifting, so a top byte of 128 or more does not run into a sign
    // bit. Reading by bytes also works at unaligned addresses, which variable-length records
    // produce.
    auto get32 = [](const uchar *p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; };
    for (auto _ : state) {
        const uchar *p = base + f.dirAt;
        quint32 sum = 0;
        for (int i = 0; i < f.count; ++i) {
            sum += get32(p) + get16(p + 10) + get32(p + 16) + get32(p + 20) + get32(p + 24) + get32(p + 42);
            // A record is 46 fixed bytes plus name, extra field and comment, whose lengths stand
            // at 28, 30 and 32. A page name here has 46 characters, so without the other two the
            // step is 46 + 46 = 92.
            p += 46 + get16(p + 28) + get16(p + 30) + get16(p + 32);
        }
        // Without a use of the sum the compiler could drop the whole walk.
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(BM_OpenDirectoryZip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenDirectoryWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAllZip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAllInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteAllZip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteAllDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceMiddleZip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteMiddleZip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceMiddleMemmove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplacePageZip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplacePageMemmoveDeflate)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    ZvUseXmlArena();
    // Created before benchmark::Initialize, which removes the flags it recognises from argv, so
    // the reporter sees the full command line.
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Both fixtures are built here whichever benchmarks a filter selects; later calls only fetch
    // the reference.
    Fixture();
    DirFixture();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("read_all_vs_inflate", "BM_ReadAllZip", "BM_ReadAllInflate");
    reporter.PrintRatio("write_all_vs_deflate", "BM_WriteAllZip", "BM_WriteAllDeflate");
    reporter.PrintRatio("replace_vs_memmove", "BM_ReplaceMiddleZip", "BM_ReplaceMiddleMemmove");
    // Deleting shares its baseline with replacing, since the raw work of both is the same move of
    // the tail.
    reporter.PrintRatio("delete_vs_memmove", "BM_DeleteMiddleZip", "BM_ReplaceMiddleMemmove");
    reporter.PrintRatio("replace_page_vs_memmove_deflate", "BM_ReplacePageZip", "BM_ReplacePageMemmoveDeflate");
    reporter.PrintRatio("open_directory_vs_walk", "BM_OpenDirectoryZip", "BM_OpenDirectoryWalk");
    benchmark::Shutdown();
    return 0;
}
