// Syncing a 1,000-page project (about 50 MB) in which one page (about 50 KB) changed,
// against the local web service: the engine's whole sync, Upload pressed as the dialog
// shows, against reading every entry with an OpenSSL MD5 plus a plain upload of the
// changed page; and the bytes the push request puts on the wire against that plain
// upload's, both counted by a relay between the client and the service.

#include "BenchCloudService.h"
#include "BenchMain.h"

#include <ZvLocalService.h>
#include <cloud/personal/FormSyncAlarmInfo.h>
#include <cloud/personal/UCloudManager.h>
#include <document/ZipFileEx.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvAlert.h>

#include <openssl/evp.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace {

using namespace zvbench;

// Times a sync of a large project after one page changed, and counts the bytes its push sends.
// World() sets everything up once: the signed-in service, the project file, the engine, the relay
// and a first full sync. After that the engine benchmarks rewrite the file through ChangeOnePage
// and call EngineSync, where a timer presses the dialog's buttons. Only BM_PushBytes sends its
// traffic through the relay, by changing the API base for the length of one sync. main prints the
// ratios and then takes the shared world down in order.
const QByteArray kSecret = QByteArrayLiteral("bench-secret-0123456789abcdefghijklmnop");
constexpr int kPages = 1000;
constexpr int kPageBytes = 50 * 1024;
const QString kTitle = QStringLiteral("Bench project");

// Returns the same bytes for the same index and version, so an unchanged page is identical in
// every container. Each random byte becomes two hexadecimal digits: 25,600 bytes give the 51,200
// of kPageBytes.
QByteArray Page(int AIndex, quint32 AVersion)
{
    // Text that deflates about as much as a page's XML does not: noise in hexadecimal.
    QByteArray raw(kPageBytes / 2, Qt::Uninitialized);
    // Page 500 at version 2 is seeded with 500 * 7919 + 2 = 3,959,502, another seed than at
    // version 0.
    QRandomGenerator random(quint32(AIndex) * 7919u + AVersion);
    // The buffer is uninitialized and filled in 4-byte words, so its size has to stay a multiple
    // of 4: 25,600 bytes are 6,400 words.
    random.fillRange(reinterpret_cast<quint32 *>(raw.data()), raw.size() / 4);
    return raw.toHex();
}

// The index is padded to four digits: 7 gives "ZBX/p0007.xml".
QString PageName(int AIndex)
{
    return QStringLiteral("ZBX/p%1.xml").arg(AIndex, 4, 10, QLatin1Char('0'));
}

// Only page 500 takes the version; the other 999 stay at version 0, which makes it the single
// difference between two containers. Main.zvk is added first, so page i is entry i + 1.
// BM_RawMd5AndPlainUpload relies on this when it picks entry 501.
QByteArray Container(quint32 AChangedVersion)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TZipFileEx zip;
    zip.Open(&buffer, zmWrite);
    zip.Add(QByteArray("main index"), QStringLiteral("Main.zvk"), zcDeflate);
    for (int i = 0; i < kPages; ++i)
        zip.Add(Page(i, i == 500 ? AChangedVersion : 0), PageName(i), zcDeflate);
    // Closed before the bytes are taken, since a ZIP archive ends with the directory of its
    // entries.
    zip.Close();
    return buffer.data();
}

// Describes an open, saved and unmodified project that is no demo. Save and ForceBackup report
// success without touching the disk, as the benchmark writes the project file itself.
class TBenchEditor : public ICloudPageEditor
{
public:
    void EndEditAllGroup() override {}
    void SavePageComsData() override {}
    bool IsDemoProject() const override { return false; }
    TZorvPlatform Platform() const override { return MtWeb; }
    bool HasProject() const override { return true; }
    QString ProjectName() const override { return kTitle; }
    bool IsModified() const override { return false; }
    bool IsNeverSaved() const override { return false; }
    bool Save() override { return true; }
    bool ForceBackup() override { return true; }
};

/** Answers every box as closed, so nothing waits for a user. */
class TQuietAlerts : public IAlertDisplay
{
public:
    TAlertResult Ok(const QString &, const QString &, int, int) override { return arOk; }
    TAlertResult OkCanel(const QString &, const QString &) override { return arCancel; }
    // A plain question gets Yes, while the boxes that offer Cancel get Cancel.
    TAlertResult YesNo(const QString &, const QString &, int, int) override { return arYes; }
    TAlertResult YesNoCanel(const QString &, const QString &) override { return arCancel; }
    void ShowLanguageStringError(const QString &, const QString &, const QString &) override {}
};

/** A relay on 127.0.0.1 in front of the service: it forwards both ways and counts,
 *  per request, the bytes the client sends (request line, headers and body), so what
 *  is measured is what really went over the socket. */
class TWireCounter
{
public:
    struct TRequest {
        QByteArray Method;
        QByteArray Path;
        qint64 Bytes = 0;
    };

    // Listening without a port number lets the system choose a free one. If listening fails,
    // Port() returns 0, which World() checks before it declares itself ready.
    explicit TWireCounter(quint16 AServicePort) : FServicePort(AServicePort)
    {
        FServer.listen(QHostAddress::LocalHost);
        QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] {
            // One signal may stand for several waiting connections, so the queue is drained.
            while (QTcpSocket *client = FServer.nextPendingConnection())
                Relay(client);
        });
    }
    quint16 Port() const { return FServer.serverPort(); }
    /** The requests the client completed, in order. */
    QList<TRequest> Requests;
    /** Set when a request's body had no Content-Length (its end cannot be told). */
    bool Unreadable = false;
    /** The bytes of the completed requests whose path ends with ASuffix. */
    qint64 BytesTo(const QByteArray &ASuffix) const
    {
        // Matching the end of the path leaves the API base's own path out of the comparison.
        // Several matching requests are added up.
        qint64 n = 0;
        for (const TRequest &r : Requests)
            if (r.Path.endsWith(ASuffix))
                n += r.Bytes;
        return n;
    }

private:
    /** Where a client's stream stands: in a request's head, or in its body. */
    struct TStream {
        QByteArray Head;
        qint64 BodyLeft = -1; // -1 while reading the head
        TRequest Current;
    };

    // Joins one client connection to its own connection to the service. The upstream socket is a
    // child of the client socket, so deleting the client frees both.
    void Relay(QTcpSocket *AClient)
    {
        auto *upstream = new QTcpSocket(AClient);
        upstream->connectToHost(QHostAddress::LocalHost, FServicePort);
        if (!upstream->waitForConnected(5000)) {
            AClient->close();
            AClient->deleteLater();
            return;
        }
        // Shared with the lambda below, so the parsing state lasts from one read to the next for
        // as long as the connection.
        auto stream = std::make_shared<TStream>();
        QObject::connect(AClient, &QTcpSocket::readyRead, upstream, [this, AClient, upstream, stream] {
            const QByteArray data = AClient->readAll();
            // Counted before being forwarded, so a request is already in Requests when its answer
            // comes back.
            Count(*stream, data);
            upstream->write(data);
        });
        QObject::connect(upstream, &QTcpSocket::readyRead, AClient, [AClient, upstream] { AClient->write(upstream->readAll()); });
        QObject::connect(upstream, &QTcpSocket::disconnected, AClient, [AClient] { AClient->disconnectFromHost(); });
        QObject::connect(AClient, &QTcpSocket::disconnected, AClient, [AClient, upstream] {
            upstream->disconnectFromHost();
            AClient->deleteLater();
        });
    }

    // Follows the client's stream across reads of any size: a request may be split over several,
    // and one read may hold several requests. For example, a 200-byte head announcing 300 bytes of
    // body, read with the first 150 of them, leaves Bytes at 350 and BodyLeft at 150; the next 150
    // complete the request at 500.
    void Count(TStream &S, QByteArray AData)
    {
        while (!AData.isEmpty()) {
            if (S.BodyLeft < 0) {
                // The head is collected across reads, so a blank line split between two of them is
                // still found.
                S.Head += AData;
                const qsizetype end = S.Head.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                // What follows the blank line is body or the next request, and goes round the loop
                // again. The four bytes of the blank line stay with the head and are counted.
                AData = S.Head.mid(end + 4);
                S.Head.truncate(end + 4);
                const QList<QByteArray> lines = S.Head.split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                const QByteArray target = first.value(1);
                const qsizetype query = target.indexOf('?');
                // Bytes starts at the size of the head. The query is cut off, so that BytesTo can
                // match the end of the path.
                S.Current = {first.value(0), query < 0 ? target : target.left(query), S.Head.size()};
                // A request without a Content-Length, such as a GET, keeps 0 here and is complete
                // as soon as its head is.
                S.BodyLeft = 0;
                for (const QByteArray &line : lines) {
                    // Header names are case-insensitive, hence the lower case; 15 is the length of
                    // "content-length:".
                    const QByteArray l = line.trimmed().toLower();
                    if (l.startsWith("content-length:"))
                        S.BodyLeft = l.mid(15).trimmed().toLongLong();
                    else if (l.startsWith("transfer-encoding:"))
                        Unreadable = true;
                }
                S.Head.clear();
            } else {
                const qint64 take = qMin<qint64>(S.BodyLeft, AData.size());
                S.Current.Bytes += take;
                S.BodyLeft -= take;
                AData.remove(0, take);
            }
            // Tested after both branches, so a request without a body is recorded in the same pass
            // that read its head.
            if (S.BodyLeft == 0) {
                Requests << S.Current;
                S.BodyLeft = -1;
            }
        }
    }

    QTcpServer FServer;
    quint16 FServicePort;
};

struct TWorld {
    std::unique_ptr<zvtest::TLocalService> Service;
    QTemporaryDir Dir;
    QString File;
    TBenchEditor Editor;
    TQuietAlerts Alerts;
    std::unique_ptr<TSyncManager> Engine;
    std::unique_ptr<TWireCounter> Wire;
    // Incremented before use, so the first change writes version 2. The first upload holds version
    // 0, and each later sync finds a page that differs from the last.
    quint32 Version = 1;
    // Stays false when any step of the setup fails; each benchmark checks it before using the
    // other members.
    bool Ready = false;
};

// Gives up after 400,000 turns of the event loop, a bound on turns and not on time. The last call
// of ADone decides the result, so giving up returns false.
template <class TDone>
bool RunUntil(TDone ADone)
{
    for (int i = 0; i < 400000 && !ADone(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return ADone();
}

/** One StNormal sync with Upload pressed, then Finish, as the dialog shows. */
bool EngineSync(TWorld &w)
{
    // The timer polls for the dialog, and is started before Execute so that it can already press
    // buttons if that call runs an event loop of its own.
    QTimer script;
    script.setInterval(5);
    bool uploaded = false;
    QObject::connect(&script, &QTimer::timeout, &script, [&] {
        TFrmSyncAlarmInfo *form = w.Engine->SyncAlarmForm();
        if (!form || !form->isVisible())
            return;
        // The flag keeps Upload from being pressed twice. The same button is pressed again only
        // once its text has turned to Finish.
        if (!uploaded && form->Btn_Upload->isEnabled()) {
            uploaded = true;
            form->Btn_Upload->click();
        } else if (uploaded && form->Btn_Upload->text() == MessageTable[msgFinish]) {
            form->Btn_Upload->click();
        }
    });
    script.start();
    w.Engine->Execute(w.File, StNormal, true);
    // Waits for the engine to stop and for the dialog to go; a sync that ended in any state but
    // SyFinish counts as failed.
    return RunUntil([&] { return !w.Engine->IsRunning() && !w.Engine->SyncAlarmForm(); }) &&
           w.Engine->CurrentProjectSyncState() == SyFinish;
}

TWorld &World()
{
    // Runs once. A world whose setup failed is kept as well, so later benchmarks skip instead of
    // trying again.
    static TWorld *world = [] {
        auto *w = new TWorld;
        w->Service = StartSignedInService(kSecret, QStringLiteral("sync-bench@example.test"));
        if (!w->Service)
            return w;
        // Installed before the engine first runs, so that no message box can hold up the setup.
        TAlert::SetDisplay(&w->Alerts);
        w->File = w->Dir.filePath(QStringLiteral("Bench project.zv"));
        QFile f(w->File);
        if (!f.open(QIODevice::WriteOnly) || f.write(Container(0)) <= 0)
            return w;
        f.close();
        w->Engine = std::make_unique<TSyncManager>(nullptr, w->Dir.filePath(QStringLiteral("sync/syncRecord.xml")));
        w->Engine->Prompts = TSyncPrompts{};
        w->Engine->Init(&w->Editor);
        w->Wire = std::make_unique<TWireCounter>(w->Service->Port());
        // The port is tested first, so nothing is uploaded without a working relay. This sync does
        // not pass through it, as the API base still points past it. With the whole project in the
        // cloud, later syncs have one page to send.
        w->Ready = w->Wire->Port() != 0 && EngineSync(*w); // the cloud holds the whole project once
        return w;
    }();
    return *world;
}

/** The next version of the one changed page, written into the project file. */
bool ChangeOnePage(TWorld &w)
{
    // The whole container is rebuilt and the file overwritten, though only page 500 gets new
    // content. The file is closed on return, before a sync reads it.
    QFile f(w.File);
    return f.open(QIODevice::WriteOnly) && f.write(Container(++w.Version)) > 0;
}

/** The multipart body a plain upload of the changed page sends. */
QHttpMultiPart *PlainPageUpload(const QByteArray &APage)
{
    // The caller owns the form and hands it to the reply, which must not lose it while sending.
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"p0500.xml\""));
    part.setBody(APage);
    form->append(part);
    return form;
}

void BM_EngineSyncOnePage(benchmark::State &state)
{
    TWorld &w = World();
    if (!w.Ready) {
        state.SkipWithError("the local service or the first upload failed");
        return;
    }
    for (auto _ : state) {
        // Building and writing 50 MB is the benchmark's own work and is kept out of the sync's
        // time.
        state.PauseTiming();
        if (!ChangeOnePage(w)) {
            state.SkipWithError("cannot write the project");
            return;
        }
        state.ResumeTiming();
        if (!EngineSync(w)) {
            state.SkipWithError("the sync did not upload");
            return;
        }
    }
}
// The fixed count adds "/iterations:5" to the benchmark's name, and main looks the result up under
// that full name.
BENCHMARK(BM_EngineSyncOnePage)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RawMd5AndPlainUpload(benchmark::State &state)
{
    TWorld &w = World();
    if (!w.Ready) {
        state.SkipWithError("the local service or the first upload failed");
        return;
    }
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    const QUrl url(w.Service->Api(QStringLiteral("/test/echo")));
    for (auto _ : state) {
        // Reading the file, opening the archive and hashing each entry are all timed, since this
        // is the work the engine's sync is compared with.
        QFile f(w.File);
        if (!f.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the project");
            return;
        }
        QByteArray data = f.readAll();
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        TZipFileEx zip;
        zip.Open(&buffer, zmRead);
        QByteArray bytes, page;
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        for (int i = 0; i < zip.FileCount(); ++i) {
            zip.Read(i, bytes);
            EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_md5(), nullptr);
            // Entry 501 is page 500, because Main.zvk takes index 0.
            if (i == 501)
                page = bytes;
        }
        benchmark::DoNotOptimize(digest);
        QHttpMultiPart *form = PlainPageUpload(page);
        QNetworkReply *reply = manager.post(QNetworkRequest(url), form);
        // The reply reads from the form while it sends. As its child, the form lives that long and
        // is deleted together with it.
        form->setParent(reply);
        if (!RunUntil([&] { return reply->isFinished(); })) {
            state.SkipWithError("no reply");
            return;
        }
        reply->deleteLater();
    }
}
BENCHMARK(BM_RawMd5AndPlainUpload)->Unit(benchmark::kMillisecond)->Iterations(5);

/** The bytes the engine's push request sends, Upload pressed as the dialog shows,
 *  against a plain upload of the changed page: both through the counting relay. */
void BM_PushBytes(benchmark::State &state)
{
    TWorld &w = World();
    if (!w.Ready) {
        state.SkipWithError("the local service or the first upload failed");
        return;
    }
    const QString direct = TURLHelper::ApiBase;
    QUrl relayed(direct);
    // Only the port changes, so the requests keep their paths and reach the service by way of the
    // relay.
    relayed.setPort(w.Wire->Port());
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    double pushBytes = 0, pageBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ChangeOnePage(w);
        state.ResumeTiming();
        w.Wire->Requests.clear();
        TURLHelper::ApiBase = relayed.toString();
        const bool synced = EngineSync(w);
        // Restored before the result is looked at, so an early return cannot leave the API base on
        // the relay.
        TURLHelper::ApiBase = direct;
        // Other requests made during the sync are recorded too, but only those to the push address
        // count here.
        pushBytes = double(w.Wire->BytesTo("/sync/push"));
        if (!synced || pushBytes <= 0) {
            QByteArray seen;
            for (const TWireCounter::TRequest &r : w.Wire->Requests)
                seen += ' ' + r.Method + ' ' + r.Path;
            state.SkipWithError(("the sync did not push through the relay; requests:" + seen).constData());
            return;
        }
        w.Wire->Requests.clear();
        // Page is deterministic, so this rebuilds exactly the content that ChangeOnePage wrote
        // into the project.
        QHttpMultiPart *form = PlainPageUpload(Page(500, w.Version));
        QUrl echo(w.Service->Api(QStringLiteral("/test/echo")));
        echo.setPort(w.Wire->Port());
        QNetworkReply *reply = manager.post(QNetworkRequest(echo), form);
        form->setParent(reply);
        if (!RunUntil([&] { return reply->isFinished(); })) {
            state.SkipWithError("no reply");
            return;
        }
        reply->deleteLater();
        pageBytes = double(w.Wire->BytesTo("/test/echo"));
        // Unreadable is never cleared, so this test covers the requests of the sync as well as the
        // plain upload.
        if (w.Wire->Unreadable || pageBytes <= 0) {
            state.SkipWithError("a request could not be counted");
            return;
        }
    }
    state.counters["push_bytes"] = pushBytes;
    state.counters["page_bytes"] = pageBytes;
}
// One pass is enough, as the result is a number of bytes and not a time.
BENCHMARK(BM_PushBytes)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv, [](const RatioReporter &AReporter) {
        AReporter.PrintCounterRatio("sync_push_bytes_vs_page", "BM_PushBytes/iterations:1", "push_bytes", "page_bytes");
        AReporter.PrintRatio("sync_one_page_vs_raw", "BM_EngineSyncOnePage/iterations:5",
                             "BM_RawMd5AndPlainUpload/iterations:5");
        TWorld &w = World();
        // The engine and the relay both work against the service, so they go first and the service
        // last.
        w.Engine.reset();
        w.Wire.reset();
        TAlert::SetDisplay(nullptr);
        w.Service.reset();
    });
}
