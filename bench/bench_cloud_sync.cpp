// Syncing a 1,000-page project (about 50 MB) in which one page (about 50 KB) changed,
// against the local web service: the engine's whole sync, Upload pressed as the dialog
// shows, against reading every entry with an OpenSSL MD5 plus a plain upload of the
// changed page; and the bytes of the push request against that plain upload's.

#include "BenchMain.h"

#include <ZvLocalService.h>
#include <cloud/FormSyncAlarmInfo.h>
#include <cloud/UCloudManager.h>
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
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace {

using namespace zvbench;

const QByteArray kSecret = QByteArrayLiteral("bench-secret-0123456789abcdefghijklmnop");
constexpr int kPages = 1000;
constexpr int kPageBytes = 50 * 1024;
const QString kTitle = QStringLiteral("Bench project");

QByteArray Page(int AIndex, quint32 AVersion)
{
    // Text that deflates about as much as a page's XML does not: noise in hexadecimal.
    QByteArray raw(kPageBytes / 2, Qt::Uninitialized);
    QRandomGenerator random(quint32(AIndex) * 7919u + AVersion);
    random.fillRange(reinterpret_cast<quint32 *>(raw.data()), raw.size() / 4);
    return raw.toHex();
}

QString PageName(int AIndex)
{
    return QStringLiteral("ZBX/p%1.xml").arg(AIndex, 4, 10, QLatin1Char('0'));
}

QByteArray Container(quint32 AChangedVersion)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TZipFileEx zip;
    zip.Open(&buffer, zmWrite);
    zip.Add(QByteArray("main index"), QStringLiteral("Main.zvk"), zcDeflate);
    for (int i = 0; i < kPages; ++i)
        zip.Add(Page(i, i == 500 ? AChangedVersion : 0), PageName(i), zcDeflate);
    zip.Close();
    return buffer.data();
}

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
    int PageCount() const override { return kPages; }
    bool ForceBackup() override { return true; }
};

/** Answers every box as closed, so nothing waits for a user. */
class TQuietAlerts : public IAlertDisplay
{
public:
    TAlertResult Ok(const QString &, const QString &, int, int) override { return arOk; }
    TAlertResult OkCanel(const QString &, const QString &) override { return arCancel; }
    TAlertResult YesNo(const QString &, const QString &, int, int) override { return arYes; }
    TAlertResult YesNoCanel(const QString &, const QString &) override { return arCancel; }
    void ShowLanguageStringError(const QString &, const QString &, const QString &) override {}
};

struct TWorld {
    std::unique_ptr<zvtest::TLocalService> Service;
    QTemporaryDir Dir;
    QString File;
    TBenchEditor Editor;
    TQuietAlerts Alerts;
    std::unique_ptr<TSyncManager> Engine;
    quint32 Version = 1;
    bool Ready = false;
};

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
    QTimer script;
    script.setInterval(5);
    bool uploaded = false;
    QObject::connect(&script, &QTimer::timeout, &script, [&] {
        TFrmSyncAlarmInfo *form = w.Engine->SyncAlarmForm();
        if (!form || !form->isVisible())
            return;
        if (!uploaded && form->Btn_Upload->isEnabled()) {
            uploaded = true;
            form->Btn_Upload->click();
        } else if (uploaded && form->Btn_Upload->text() == MessageTable[msgFinish]) {
            form->Btn_Upload->click();
        }
    });
    script.start();
    w.Engine->Execute(w.File, StNormal, true);
    return RunUntil([&] { return !w.Engine->IsRunning() && !w.Engine->SyncAlarmForm(); }) &&
           w.Engine->CurrentProjectSyncState() == SyFinish;
}

TWorld &World()
{
    static TWorld *world = [] {
        auto *w = new TWorld;
        QProcessEnvironment env;
        env.insert(QStringLiteral("ZORVANE_SIGN_SECRET"), QString::fromLatin1(kSecret));
        w->Service = std::make_unique<zvtest::TLocalService>(env);
        if (!w->Service->Start())
            return w;
        HttpRequestSetting().SetSigningSecret(kSecret);
        TURLHelper::UserURL.Init(w->Service->ApiBase());
        TURLHelper::ApiBase = w->Service->ApiBase();
        QUrlQuery seed;
        seed.addQueryItem(QStringLiteral("email"), QStringLiteral("sync-bench@example.test"));
        seed.addQueryItem(QStringLiteral("password"), QStringLiteral("bench-pw-1"));
        seed.addQueryItem(QStringLiteral("name"), QStringLiteral("bench"));
        zvtest::FetchJson(w->Service->Api(QStringLiteral("/test/seed/user")), seed.toString(QUrl::FullyEncoded).toUtf8());
        const QString token =
            zvtest::FetchJson(w->Service->Api(QStringLiteral("/user/login")),
                              zvtest::SignedForm({{QStringLiteral("email"), QStringLiteral("sync-bench@example.test")},
                                                  {QStringLiteral("password"), QStringLiteral("bench-pw-1")}},
                                                 kSecret))
                .value(QStringLiteral("sid"))
                .toString();
        if (token.isEmpty())
            return w;
        SetAccessToken(token);
        TAlert::SetDisplay(&w->Alerts);
        w->File = w->Dir.filePath(QStringLiteral("Bench project.zv"));
        QFile f(w->File);
        if (!f.open(QIODevice::WriteOnly) || f.write(Container(0)) <= 0)
            return w;
        f.close();
        w->Engine = std::make_unique<TSyncManager>(nullptr, w->Dir.filePath(QStringLiteral("sync/syncRecord.xml")));
        w->Engine->Prompts = TSyncPrompts{};
        w->Engine->Init(&w->Editor);
        w->Ready = EngineSync(*w); // the cloud holds the whole project once
        return w;
    }();
    return *world;
}

/** The next version of the one changed page, written into the project file. */
bool ChangeOnePage(TWorld &w)
{
    QFile f(w.File);
    return f.open(QIODevice::WriteOnly) && f.write(Container(++w.Version)) > 0;
}

/** The multipart body a plain upload of the changed page sends. */
QHttpMultiPart *PlainPageUpload(const QByteArray &APage)
{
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
            if (i == 501)
                page = bytes;
        }
        benchmark::DoNotOptimize(digest);
        QHttpMultiPart *form = PlainPageUpload(page);
        QNetworkReply *reply = manager.post(QNetworkRequest(url), form);
        form->setParent(reply);
        if (!RunUntil([&] { return reply->isFinished(); })) {
            state.SkipWithError("no reply");
            return;
        }
        reply->deleteLater();
    }
}
BENCHMARK(BM_RawMd5AndPlainUpload)->Unit(benchmark::kMillisecond)->Iterations(5);

/** The push request's bytes against the plain upload's, counted from what each sends. */
void BM_PushBytes(benchmark::State &state)
{
    TWorld &w = World();
    if (!w.Ready) {
        state.SkipWithError("the local service or the first upload failed");
        return;
    }
    double pushBytes = 0, pageBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ChangeOnePage(w);
        state.ResumeTiming();
        // What the engine sends: the pre-sync's push object as "diff", the patch of the
        // entries it names, the title and the comment, as one multipart form.
        std::optional<CloudSync::TPreSyncReply> reply;
        CloudRequests::PreSync(
            nullptr, kTitle, CloudSync::GetProjectIndex(w.File), QDateTime::currentDateTime(),
            [&](const CloudSync::TPreSyncReply &r) { reply = r; }, [&](const QString &) { reply.emplace(); });
        RunUntil([&] { return reply.has_value(); });
        const QString patch = CloudSync::ExtractPatch(w.File, CloudSync::PushNames(reply->Push));
        const qint64 diff = QJsonDocument(reply->Push).toJson(QJsonDocument::Compact).size();
        // Each part carries its disposition header, its type and two boundary lines (~150 bytes).
        pushBytes = double(QFileInfo(patch).size() + diff + kTitle.toUtf8().size() + 4 * 150);
        pageBytes = double(Page(500, w.Version).size() + 150);
        QFile::remove(patch);
    }
    state.counters["push_bytes"] = pushBytes;
    state.counters["page_bytes"] = pageBytes;
}
BENCHMARK(BM_PushBytes)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv, [](const RatioReporter &AReporter) {
        AReporter.PrintCounterRatio("sync_push_bytes_vs_page", "BM_PushBytes/iterations:1", "push_bytes", "page_bytes");
        AReporter.PrintRatio("sync_one_page_vs_raw", "BM_EngineSyncOnePage/iterations:5",
                             "BM_RawMd5AndPlainUpload/iterations:5");
        TWorld &w = World();
        w.Engine.reset();
        TAlert::SetDisplay(nullptr);
        w.Service.reset();
    });
}
