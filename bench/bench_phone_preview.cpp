// The phone preview server's download against the plain socket copy it stands on:
// a phone's download of a 20 MB project copy (token, Host, Referer; a Qt client on
// 127.0.0.1) against reading the same file and writing it to a plain QTcpSocket
// pair in 64 KiB pieces, in the same run.
#include "BenchMain.h"

#include <export/ULocalWbSvr.h>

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

namespace {

constexpr qint64 kProjectSize = 20 * 1024 * 1024;

struct TPreviewBench
{
    std::unique_ptr<TLocalWebServerManager> Server;
    QString File;
    QString Url;

    TPreviewBench()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        Server = std::make_unique<TLocalWebServerManager>(port, false);
        Server->AddressLister = [] { return QStringList{QStringLiteral("127.0.0.1")}; };
        Server->SetProjectID(QStringLiteral("bench-phone-preview"));
        Server->SetProjectName(QStringLiteral("Bench"));
        Server->SetTeamProject(0);
        File = Server->ServedFileName();
        QDir().mkpath(QFileInfo(File).absolutePath());
        QFile f(File);
        f.open(QIODevice::WriteOnly);
        QByteArray piece(1024 * 1024, Qt::Uninitialized);
        for (qint64 done = 0; done < kProjectSize; done += piece.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(piece.data()), piece.size() / 4);
            f.write(piece);
        }
        f.close();
        Server->SetActive(true);
        Url = Server->PreviewURL();
    }
    ~TPreviewBench()
    {
        Server.reset();
        QDir(QFileInfo(File).absolutePath()).removeRecursively();
    }
};

TPreviewBench &Bench()
{
    static TPreviewBench bench;
    return bench;
}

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
        got += r->readAll().size();
        if (got != kProjectSize)
            state.SkipWithError("the download was incomplete");
    }
    state.SetBytesProcessed(state.iterations() * kProjectSize);
}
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
        std::unique_ptr<QTcpSocket> sender(server.nextPendingConnection());
        QFile f(b.File);
        f.open(QIODevice::ReadOnly);
        qint64 got = 0;
        const auto pump = [&] {
            while (sender->bytesToWrite() < 2 * TLocalWebServerManager::PieceSize && !f.atEnd())
                sender->write(f.read(TLocalWebServerManager::PieceSize));
        };
        QObject::connect(sender.get(), &QTcpSocket::bytesWritten, pump);
        QObject::connect(&client, &QIODevice::readyRead, [&] { got += client.readAll().size(); });
        pump();
        WaitFor([&] { return got >= kProjectSize; });
        if (got != kProjectSize)
            state.SkipWithError("the copy was incomplete");
    }
    state.SetBytesProcessed(state.iterations() * kProjectSize);
}
BENCHMARK(BM_RawSocketCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

} // namespace

int main(int argc, char **argv)
{
    // The served copy goes to a data folder of this run, never the user's.
    QTemporaryDir data;
    qputenv("ZORVANE_DATA_DIR", data.filePath(QStringLiteral("data")).toUtf8());
    return zvbench::RunQtBenchmarks(argc, argv, [](zvbench::RatioReporter &AReporter) {
        AReporter.PrintRatio("preview_download_vs_raw_socket", "BM_PreviewDownload/iterations:8/real_time",
                             "BM_RawSocketCopy/iterations:8/real_time");
        Bench().Server.reset();
    });
}
