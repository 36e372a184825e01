// The phone preview server's download against the plain socket copy it stands on:
// a phone's download of a 20 MB project copy (token, Host, Referer; a Qt client on
// 127.0.0.1) against reading the same file and writing it to a plain QTcpSocket
// pair in 64 KiB pieces, in the same run.
// The demo package of a 20 MB project (this program, its icon libraries, the
// project) against raw zlib deflating the same entry bytes into a zip.
#include "BenchMain.h"

#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvProjectManager.h>
#include <document/UZorvTypes.h>
#include <document/ZipFileEx.h>
#include <export/packages/UExportAppResource.h>
#include <export/phone/ULocalWbSvr.h>
#include <foundation/UZorvDataDirs.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

#include <zlib.h>

namespace {

// 20,971,520 bytes, a whole number of the 1 MiB pieces the file is written in. Both copies compare
// their byte count with this exactly, so a size that is not a multiple of the piece would make
// them report an error.
constexpr qint64 kProjectSize = 20 * 1024 * 1024;

// The served file and the running server that both socket benchmarks share: the download goes
// through Url, the raw copy reads File directly.
struct TPreviewBench
{
    std::unique_ptr<TLocalWebServerManager> Server;
    QString File;
    QString Url;

    TPreviewBench()
    {
        // Listening on port 0 lets the system pick a free port; the probe is closed again so that
        // the server can take that number.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        Server = std::make_unique<TLocalWebServerManager>(port, false);
        Server->AddressLister = [] { return QStringList{QStringLiteral("127.0.0.1")}; };
        Server->SetProjectID(QStringLiteral("bench-phone-preview"));
        Server->SetProjectName(QStringLiteral("Bench"));
        Server->SetTeamProject(0);
        // Asked for only after the project's ID and name are set.
        File = Server->ServedFileName();
        QDir().mkpath(QFileInfo(File).absolutePath());
        QFile f(File);
        f.open(QIODevice::WriteOnly);
        QByteArray piece(1024 * 1024, Qt::Uninitialized);
        for (qint64 done = 0; done < kProjectSize; done += piece.size()) {
            // Fills the piece as 262,144 words of 4 bytes. Fresh random data for each piece keeps
            // the content from being compressible.
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(piece.data()), piece.size() / 4);
            f.write(piece);
        }
        f.close();
        // The server starts once the file is complete and closed, and the URL is read from the
        // running server.
        Server->SetActive(true);
        Url = Server->PreviewURL();
    }
    ~TPreviewBench()
    {
        // The server goes before the folder it serves from is removed. When main has already
        // released it, this reset does nothing.
        Server.reset();
        QDir(QFileInfo(File).absolutePath()).removeRecursively();
    }
};

TPreviewBench &Bench()
{
    static TPreviewBench bench;
    return bench;
}

// Runs the event loop until ADone holds or 60 seconds have passed. It does not tell which of the
// two happened, so the callers check their byte counts afterwards.
void WaitFor(const std::function<bool()> &ADone)
{
    QDeadlineTimer limit(60000);
    while (!ADone() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_PreviewDownload(benchmark::State &state)
{
    TPreviewBench &b = Bench();
    QNetworkAccessManager net;
    for (auto _ : state) {
        QNetworkRequest request{QUrl(b.Url)};
        request.setRawHeader("Referer", "Zorvane");
        std::unique_ptr<QNetworkReply> reply(net.get(request));
        qint64 got = 0;
        QNetworkReply *r = reply.get();
        QObject::connect(r, &QIODevice::readyRead, [r, &got] { got += r->readAll().size(); });
        WaitFor([r] { return r->isFinished(); });
        // Takes what was still buffered when the reply finished; without it the count could fall
        // short.
        got += r->readAll().size();
        if (got != kProjectSize)
            state.SkipWithError("the download was incomplete");
    }
    state.SetBytesProcessed(state.iterations() * kProjectSize);
}
// The fixed count and real time become part of the reported name,
// "BM_PreviewDownload/iterations:8/real_time", which main looks up. Change them in both places.
// Real time is used because much of the work is waiting for sockets.
BENCHMARK(BM_PreviewDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

void BM_RawSocketCopy(benchmark::State &state)
{
    TPreviewBench &b = Bench();
    for (auto _ : state) {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        WaitFor([&] { return server.hasPendingConnections(); });
        // The socket is also a child of the server. Being declared later, it is destroyed first
        // and removes itself from its parent, so it is not deleted twice.
        std::unique_ptr<QTcpSocket> sender(server.nextPendingConnection());
        QFile f(b.File);
        f.open(QIODevice::ReadOnly);
        qint64 got = 0;
        // Keeps about two pieces queued in the socket instead of the whole file: from an empty
        // queue it writes two pieces and stops, then goes on when bytesWritten reports progress.
        const auto pump = [&] {
            while (sender->bytesToWrite() < 2 * TLocalWebServerManager::PieceSize && !f.atEnd())
                sender->write(f.read(TLocalWebServerManager::PieceSize));
        };
        QObject::connect(sender.get(), &QTcpSocket::bytesWritten, pump);
        QObject::connect(&client, &QIODevice::readyRead, [&] { got += client.readAll().size(); });
        // The first call is made by hand, since bytesWritten comes only after something has been
        // written.
        pump();
        WaitFor([&] { return got >= kProjectSize; });
        if (got != kProjectSize)
            state.SkipWithError("the copy was incomplete");
    }
    state.SetBytesProcessed(state.iterations() * kProjectSize);
}
BENCHMARK(BM_RawSocketCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// ---- the demo package ----

/** A project manager's file dialog that names the benchmark's project. */
class TBenchProjectShell : public IProjectShell
{
public:
    void AddProject(const QString &) override {}
    QString AskSaveFileName(const QString &) override { return Answer; }
    // Returned for every question, so it must be set before the project is saved.
    QString Answer;
};

// Fills whole 4-byte words only, so the size should be a multiple of 4; up to three bytes at the
// end would stay as they were.
void FillRandom(QByteArray &AData)
{
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(AData.data()), AData.size() / 4);
}

// The order of the members matters: they are destroyed in reverse, so the project manager goes
// before the shell it points to, and the temporary folder goes last.
struct TPackBench
{
    QTemporaryDir Dir;
    TBenchProjectShell Shell;
    TProjectManager PM;
    QString Out;
    QString EntryFile; ///< the package's entry bytes, written out once for the baseline

    TPackBench()
    {
        // Icon libraries: packed archives of a few hundred kilobytes each.
        const QString iconBase = Dir.filePath(QStringLiteral("iconbase"));
        QDir().mkpath(iconBase + QStringLiteral("/icons/wireframe"));
        QByteArray library(256 * 1024, Qt::Uninitialized);
        // Writes 16 libraries of 256 KiB, 4 MiB together. Even numbers go to icons, odd ones to
        // icons/wireframe: library-3.zvi2 lands in the latter.
        for (int i = 0; i < 16; ++i) {
            FillRandom(library);
            QFile f(iconBase + QStringLiteral("/icons/%1/library-%2.zvi2")
                                   .arg(i % 2 ? QStringLiteral("wireframe") : QString()).arg(i));
            f.open(QIODevice::WriteOnly);
            f.write(library);
        }
        SetIconLibBaseDir(iconBase);

        // A phone project of 20 MB: its pages and 20 pictures of 1 MB.
        PM.SetShell(&Shell);
        TZorvProjectParams params(MtMobile, QSizeF(375, 667));
        params.SetDefaultPageSize(QSize(375, 667));
        PM.CreateNew(nullptr, nullptr, params);
        Shell.Answer = Dir.filePath(QStringLiteral("Bench.zv"));
        PM.Save();
        const QString file = PM.FileName();
        // The project is closed while the pictures are put into its file as a plain zip, and
        // opened again afterwards.
        PM.CloseProject();
        {
            TZipFileEx zip;
            zip.Open(file, zmReadWrite);
            QByteArray picture(1024 * 1024, Qt::Uninitialized);
            for (int i = 0; i < 20; ++i) {
                FillRandom(picture);
                // Stored without compression, so the random megabytes add about 20 MB to the
                // project file.
                zip.Add(picture, QStringLiteral("Images/picture-%1.png").arg(i), zcStored);
            }
            zip.Close();
        }
        if (!PM.OpenProject(nullptr, nullptr, file, false))
            std::fprintf(stderr, "the benchmark project does not open\n");
        Out = Dir.filePath(QStringLiteral("out"));

        // The entry of one package, as the baseline's input.
        TZorvExportAppResource resource;
        // Packs once outside any timing and copies the "Bench" entry out in pieces of 1 MiB. Both
        // benchmarks thus handle the same content, and its size serves both as the count of
        // processed bytes.
        const QString package = resource.Linux().PackSource(&PM, {Out, false});
        TZipFileEx zip;
        zip.Open(package, zmRead);
        EntryFile = Dir.filePath(QStringLiteral("entry.bin"));
        QFile entry(EntryFile);
        entry.open(QIODevice::WriteOnly);
        std::unique_ptr<QIODevice> bytes = zip.Read(QStringLiteral("Bench"));
        QByteArray piece;
        while (!(piece = bytes->read(1 << 20)).isEmpty())
            entry.write(piece);
    }
    ~TPackBench()
    {
        // The project is closed before the members go, while its file still exists.
        PM.CloseProject();
        SetIconLibBaseDir(QString());
    }
};

// Kept apart from Pack() so that main can release the fixture without building it when no pack
// benchmark ran.
std::unique_ptr<TPackBench> &PackHolder()
{
    static std::unique_ptr<TPackBench> bench;
    return bench;
}

TPackBench &Pack()
{
    if (!PackHolder())
        PackHolder() = std::make_unique<TPackBench>();
    return *PackHolder();
}

void BM_ViewerPack(benchmark::State &state)
{
    // The first call builds the whole fixture, which is why it stands before the timed loop.
    TPackBench &b = Pack();
    TZorvExportAppResource resource;
    for (auto _ : state)
        benchmark::DoNotOptimize(resource.Linux().PackSource(&b.PM, {b.Out, false}));
    state.SetBytesProcessed(state.iterations() * QFileInfo(b.EntryFile).size());
}
BENCHMARK(BM_ViewerPack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// Appends the low ABytes bytes, lowest first: 0x04034b50 in 4 bytes becomes 50 4B 03 04. ABytes
// may be at most 8, since a larger shift of a 64-bit value is undefined.
void PutLe(QByteArray &AOut, quint64 AValue, int ABytes)
{
    for (int i = 0; i < ABytes; ++i)
        AOut += char(AValue >> (8 * i) & 0xFF);
}

/** A zip of one deflated entry written with zlib alone: local header, data, directory. */
void BM_RawDeflateZip(benchmark::State &state)
{
    TPackBench &b = Pack();
    const QString target = b.Dir.filePath(QStringLiteral("raw.zip"));
    for (auto _ : state) {
        QFile in(b.EntryFile);
        in.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QFile out(target);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const QByteArray name("Bench");
        QByteArray head;
        PutLe(head, 0x04034b50, 4);
        PutLe(head, 20, 2);
        PutLe(head, 0x0800, 2);
        PutLe(head, 8, 2);
        PutLe(head, 0, 4);
        PutLe(head, 0, 4); // crc and sizes: patched below
        PutLe(head, 0, 4);
        PutLe(head, 0, 4);
        PutLe(head, name.size(), 2);
        PutLe(head, 0, 2);
        head += name;
        out.write(head);
        z_stream z{};
        // Negative window bits give a raw deflate stream without zlib's own header and checksum,
        // as a zip entry needs it. The CRC is therefore computed separately, over the unpacked
        // bytes.
        deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        QByteArray piece(64 * 1024, Qt::Uninitialized), packed(64 * 1024, Qt::Uninitialized);
        uLong crc = crc32(0, nullptr, 0);
        const qint64 size = in.size();
        qint64 left = size, written = 0;
        int flush = Z_NO_FLUSH;
        while (flush != Z_FINISH) {
            const qint64 got = in.read(piece.data(), std::min<qint64>(left, piece.size()));
            left -= std::max<qint64>(got, 0);
            // The last piece carries Z_FINISH. With 150,000 bytes the reads are 65,536, 65,536 and
            // 18,928, and the third brings left to 0. An empty file or a failed read also finishes
            // the stream, so the loop ends.
            flush = left > 0 && got > 0 ? Z_NO_FLUSH : Z_FINISH;
            crc = crc32(crc, reinterpret_cast<const Bytef *>(piece.constData()), uInt(std::max<qint64>(got, 0)));
            z.next_in = reinterpret_cast<Bytef *>(piece.data());
            z.avail_in = uInt(std::max<qint64>(got, 0));
            do {
                z.next_out = reinterpret_cast<Bytef *>(packed.data());
                z.avail_out = uInt(packed.size());
                deflate(&z, flush);
                const qint64 n = packed.size() - z.avail_out;
                out.write(packed.constData(), n);
                written += n;
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
        // These 12 bytes, the CRC and both sizes, are known only now. They are written into the
        // local header and used again in the directory.
        QByteArray fields;
        PutLe(fields, crc, 4);
        PutLe(fields, quint64(written), 4);
        PutLe(fields, quint64(size), 4);
        const qint64 dirAt = out.pos();
        // The CRC stands at offset 14: 4 + 2 + 2 + 2 + 4 bytes come before it. The end position
        // was kept in dirAt, so the directory is appended after the data.
        out.seek(14);
        out.write(fields);
        out.seek(dirAt);
        QByteArray dir;
        PutLe(dir, 0x02014b50, 4);
        PutLe(dir, 0x0314, 2);
        PutLe(dir, 20, 2);
        PutLe(dir, 0x0800, 2);
        PutLe(dir, 8, 2);
        PutLe(dir, 0, 4);
        dir += fields;
        PutLe(dir, name.size(), 2);
        PutLe(dir, 0, 2 * 4);
        // Unix mode 0755 of a regular file, in the upper 16 bits. The cast is needed because
        // 33,261 shifted by 16 is 2,179,792,896, more than a 32-bit int holds.
        PutLe(dir, quint64(0100755) << 16, 4);
        PutLe(dir, 0, 4);
        dir += name;
        // Taken before the end record goes into the same buffer, so it covers the directory alone:
        // 46 bytes and the 5 of the name, 51.
        const qint64 dirSize = dir.size();
        PutLe(dir, 0x06054b50, 4);
        PutLe(dir, 0, 4);
        PutLe(dir, 1, 2);
        PutLe(dir, 1, 2);
        PutLe(dir, quint64(dirSize), 4);
        PutLe(dir, quint64(dirAt), 4);
        PutLe(dir, 0, 2);
        out.write(dir);
        out.close();
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(b.EntryFile).size());
}
BENCHMARK(BM_RawDeflateZip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

} // namespace

int main(int argc, char **argv)
{
    // The served copy goes to a data folder of this run, never the user's.
    QTemporaryDir data;
    qputenv("ZORVANE_DATA_DIR", data.filePath(QStringLiteral("data")).toUtf8());
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    return zvbench::RunQtBenchmarks(argc, argv, [](zvbench::RatioReporter &AReporter) {
        // The names must match the registered ones with their iteration count and time suffix.
        AReporter.PrintRatio("preview_download_vs_raw_socket", "BM_PreviewDownload/iterations:8/real_time",
                             "BM_RawSocketCopy/iterations:8/real_time");
        AReporter.PrintRatio("viewer_pack_vs_deflate", "BM_ViewerPack/iterations:4/real_time",
                             "BM_RawDeflateZip/iterations:4/real_time");
        // The project and the server go while the application is still there.
        PackHolder().reset();
        // Only the server is released here; the holder is a function static whose destructor
        // removes the served folder at exit.
        Bench().Server.reset();
    });
}
