// Synchronising a 500-component library whose cloud copy gained 200 components on another
// device, against the local web service: the client's whole check (check, index upload,
// patch download, merge, reload) against the same transfers by a plain QNetworkAccessManager
// and extracting the patch with TZipFileEx.

#include "BenchMain.h"

#include <ZvLocalService.h>
#include <assets/UZorvUserLibManager.h>
#include <assets/UZorvUserLibSync.h>
#include <document/UZorvAccountAccess.h>
#include <document/ZipFileEx.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UURLHelper.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHttpMultiPart>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <memory>

namespace {

using namespace zvbench;

// The service receives this through its environment and the login form is signed with it, so both
// uses must keep the same value.
const QByteArray kSecret = QByteArrayLiteral("bench-secret-0123456789abcdefghijklmnop");
const QString kEmail = QStringLiteral("userlib-bench@example.test");
// These two counts also serve as checks: the set-up accepts only a restored library of exactly 500
// components, and each timed sync must end with 500 + 200 = 700.
constexpr int kComponents = 500;
constexpr int kAdded = 200;

// Reports the same signed-in user on every call, with the email that is seeded in the service and
// passed to both managers' Load. It is registered by address, so the object must live until the
// registration is cleared in main.
class TBenchAccount : public IZorvAccountAccess
{
public:
    TZorvAccountUser CurrentUser() const override
    {
        TZorvAccountUser u;
        u.Email = kEmail;
        u.ID = QStringLiteral("1");
        u.NickName = QStringLiteral("bench");
        return u;
    }
};

/** A component as a person makes one: a few controls and a picture of it. */
TZorvUserLibComAssetEntry Component(int AIndex)
{
    QString xml = QStringLiteral("<ComponentLib version=\"5\" platform=\"web\">");
    for (int i = 0; i < 8; ++i)
        xml += QStringLiteral("<control type=\"Rect\" caption=\"c%1-%2\" x=\"%3\" y=\"%4\" width=\"80\" height=\"30\"/>")
                   .arg(AIndex)
                   .arg(i)
                   .arg(i * 10)
                   .arg(i * 40);
    QImage thumb(96, 72, QImage::Format_ARGB32);
    // The hue steps by 37 degrees and wraps: index 10 gives 370 % 360 = 10. The fill also sets
    // every pixel, since a new QImage starts with undefined contents.
    thumb.fill(QColor::fromHsv((AIndex * 37) % 360, 120, 220));
    return {QStringLiteral("Component %1").arg(AIndex), xml + QStringLiteral("</ComponentLib>"), thumb};
}

// Turns the event loop until ADone holds, because replies and callbacks arrive through that loop.
// The limit counts turns, not time, so how long it takes to give up depends on how quickly the
// turns pass.
template <class TDone>
bool RunUntil(TDone ADone)
{
    for (int i = 0; i < 400000 && !ADone(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    // Asked once more so that work completed in the very last turn still counts as done.
    return ADone();
}

/** The client's result, waited for. */
bool Wait(const std::function<void(TUserLibSyncCallBack)> &AStart, TUserLibSyncCallBackInfo *AInfo = nullptr)
{
    // The callback may run inside AStart or later from the event loop. The flag covers both: if it
    // is already set, RunUntil returns without processing events.
    bool done = false;
    TUserLibSyncCallBackInfo info;
    AStart([&](const TUserLibSyncCallBackInfo &AResult) {
        info = AResult;
        done = true;
    });
    if (!RunUntil([&] { return done; }))
        return false;
    // Filled in before the code is judged, so a caller also gets the server's message for a failed
    // call. After a timeout AInfo stays untouched.
    if (AInfo)
        *AInfo = info;
    return info.Code == 0;
}

// Makes ATo a copy of the files in AFrom. The old target goes first, because files missing from
// the source would otherwise survive and QFile::copy refuses to overwrite. Only files are listed,
// so empty folders are not recreated.
void CopyFolder(const QString &AFrom, const QString &ATo)
{
    QDir(ATo).removeRecursively();
    QDirIterator it(AFrom, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = ATo + QLatin1Char('/') + QDir(AFrom).relativeFilePath(file);
        // QFile::copy does not create folders, so the target's parent has to exist beforehand.
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

// Everything the two benchmarks share: the service, the measured device with its store "a", and
// the "pristine" snapshot of that store. LibGuid names the library on the device, CloudID the same
// library in the cloud. Ready stays false when any step of the set-up stops early.
struct TWorld
{
    std::unique_ptr<zvtest::TLocalService> Service;
    TBenchAccount Account;
    QTemporaryDir Dir;
    std::unique_ptr<TZorvUserLibManager> Device;
    QString LibGuid;
    QString CloudID;
    QString Version;
    bool Ready = false;

    QString Store() const { return Dir.filePath(QStringLiteral("a")); }
    QString Pristine() const { return Dir.filePath(QStringLiteral("pristine")); }
    // Looked up on each call instead of kept as a pointer, because Restore empties the group and
    // loads it again.
    TZorvUserLibAsset *Lib() const { return Device->UserLibGroup()->FindLib(LibGuid); }

    /** The device as it was before the other device's components reached the cloud. */
    void Restore()
    {
        // The group is emptied before its files are replaced and loaded afterwards, so that memory
        // and disk both show the snapshot.
        Device->UserLibGroup()->Clear();
        CopyFolder(Pristine(), Store());
        Device->UserLibGroup()->Load();
    }
};

TWorld &World()
{
    // Built once, on the first call, which both benchmarks make before their timed loops. The
    // object is never deleted, so main releases the device and the service itself.
    static TWorld *world = [] {
        auto *w = new TWorld;
        QProcessEnvironment env;
        env.insert(QStringLiteral("ZORVANE_SIGN_SECRET"), QString::fromLatin1(kSecret));
        w->Service = std::make_unique<zvtest::TLocalService>(env);
        if (!w->Service->Start())
            return w;
        TURLHelper::ApiBase = w->Service->ApiBase();
        QUrlQuery seed;
        seed.addQueryItem(QStringLiteral("email"), kEmail);
        seed.addQueryItem(QStringLiteral("password"), QStringLiteral("bench-pw-1"));
        seed.addQueryItem(QStringLiteral("name"), QStringLiteral("bench"));
        zvtest::FetchJson(w->Service->Api(QStringLiteral("/test/seed/user")), seed.toString(QUrl::FullyEncoded).toUtf8());
        const QString token = zvtest::FetchJson(w->Service->Api(QStringLiteral("/user/login")),
                                                zvtest::SignedForm({{QStringLiteral("email"), kEmail},
                                                                    {QStringLiteral("password"), QStringLiteral("bench-pw-1")}},
                                                                   kSecret))
                                  .value(QStringLiteral("sid"))
                                  .toString();
        // A failed seeding or login shows up here as a missing token, and the world is returned
        // with Ready still false.
        if (token.isEmpty())
            return w;
        // The token and the account are set for the whole program, so both devices below act as
        // the same user.
        SetAccessToken(token);
        RegisterAccountAccess(&w->Account);

        // This device publishes 500 components.
        w->Device = std::make_unique<TZorvUserLibManager>(w->Store());
        w->Device->Load(kEmail);
        TZorvUserLibAsset *lib = w->Device->UserLibGroup()->CreateLib(QStringLiteral("Bench"), QString());
        for (int i = 0; i < kComponents; ++i)
            lib->AddCom(Component(i));
        w->LibGuid = lib->Info().ID;
        if (!Wait([&](TUserLibSyncCallBack ADone) { w->Device->UserLibSync()->PublishUserLib(w->LibGuid, ADone); }))
            return w;
        w->CloudID = w->Lib()->Info().LibID;
        // The snapshot must be taken after publishing, when the library has its cloud ID, and
        // before the other device adds anything. It then holds 500 components while the cloud goes
        // on to 700.
        CopyFolder(w->Store(), w->Pristine());

        // Another device downloads it, adds 200 components and sends them up.
        TZorvUserLibManager other(w->Dir.filePath(QStringLiteral("b")));
        other.Load(kEmail);
        QObject owner;
        if (!Wait([&](TUserLibSyncCallBack ADone) { other.UserLibSync()->GetAllCloudUserLibInfo(&owner, ADone); }))
            return w;
        TZorvUserLibAsset *copy = other.UserLibGroup()->FindLibByLibID(w->CloudID);
        if (!copy)
            return w;
        // The ID is kept rather than the pointer, and the library is looked up again after the
        // download.
        const QString copyGuid = copy->Info().ID;
        if (!Wait([&](TUserLibSyncCallBack ADone) { other.UserLibSync()->DownloadUserLib(copyGuid, w->CloudID, ADone); }))
            return w;
        // Numbering continues at 500, so the added components are 500 to 699 and repeat no name of
        // the first batch.
        for (int i = 0; i < kAdded; ++i)
            other.UserLibGroup()->FindLib(copyGuid)->AddCom(Component(kComponents + i));
        if (!Wait([&](TUserLibSyncCallBack ADone) { other.UserLibSync()->SyncUserLib(copyGuid, ADone); }))
            return w;
        w->Restore();
        w->Ready = w->Lib() && w->Lib()->AssetList().size() == kComponents;
        return w;
    }();
    return *world;
}

void BM_ClientSync(benchmark::State &state)
{
    TWorld &w = World();
    if (!w.Ready) {
        state.SkipWithError("the library could not be set up with the local service");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // A finished sync leaves 700 components on the device, so each iteration has to go back to
        // the 500 of the snapshot or there would be no patch left to fetch. The restoring is kept
        // out of the time.
        w.Restore();
        state.ResumeTiming();
        TUserLibSyncCallBackInfo info;
        const bool ok =
            Wait([&](TUserLibSyncCallBack ADone) { w.Device->UserLibSync()->CheckSyncInfo(w.LibGuid, ADone); }, &info);
        if (!ok || !w.Lib() || w.Lib()->AssetList().size() != kComponents + kAdded) {
            state.SkipWithError(("the sync did not bring the patch: " + info.ServerMessage).toUtf8().constData());
            return;
        }
    }
}
// The fixed count becomes part of the benchmark's name as "/iterations:5", which main uses to find
// the result; change both together.
BENCHMARK(BM_ClientSync)->Unit(benchmark::kMillisecond)->Iterations(5);

/** The same transfers without the client: check, index upload, patch download, extraction. */
void BM_PlainTransfers(benchmark::State &state)
{
    TWorld &w = World();
    if (!w.Ready) {
        state.SkipWithError("the library could not be set up with the local service");
        return;
    }
    QNetworkAccessManager manager;
    // An earlier client sync may have left the device up to date. Once is enough here, because the
    // loop only reads the device's index and version and extracts into its own folder.
    w.Restore();
    const QString token = AccessToken();
    const QByteArray index = [&] {
        QFile f(w.Lib()->GetIndexPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Waits for a reply and returns its body. The reply is freed later by the event loop, after
    // the body has been read out. A timeout gives an empty array, which for the sync request ends
    // as an empty patchPath.
    auto finished = [](QNetworkReply *AReply) {
        const bool ok = RunUntil([&] { return AReply->isFinished(); });
        const QByteArray body = AReply->readAll();
        AReply->deleteLater();
        return ok ? body : QByteArray();
    };
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir out;
        state.ResumeTiming();
        QUrl check(w.Service->Api(QStringLiteral("/lib/check")));
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("Token"), token);
        q.addQueryItem(QStringLiteral("id"), w.CloudID);
        q.addQueryItem(QStringLiteral("version"), w.Lib()->Info().Version);
        check.setQuery(q);
        // The answer is not used; the request is made so that its transfer counts in the baseline.
        finished(manager.get(QNetworkRequest(check)));

        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        auto field = [form](const QString &AName, const QByteArray &AValue, const QString &AFile = QString()) {
            QHttpPart part;
            QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(AName);
            // Only the index part is given a file name, which marks it as an uploaded file; the id
            // and version go as plain fields.
            if (!AFile.isEmpty())
                disposition += QStringLiteral("; filename=\"%1\"").arg(AFile);
            part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
            part.setBody(AValue);
            form->append(part);
        };
        field(QStringLiteral("id"), w.CloudID.toUtf8());
        field(QStringLiteral("version"), w.Lib()->Info().Version.toUtf8());
        field(QStringLiteral("file"), index, QStringLiteral("index.xml"));
        QUrl sync(w.Service->Api(QStringLiteral("/lib/sync")));
        QUrlQuery t;
        t.addQueryItem(QStringLiteral("Token"), token);
        sync.setQuery(t);
        QNetworkReply *posted = manager.post(QNetworkRequest(sync), form);
        // The access manager does not take ownership of the form, which must exist until the
        // upload ends. As a child of the reply it is deleted together with it.
        form->setParent(posted);
        const QJsonObject answer = QJsonDocument::fromJson(finished(posted)).object();
        const QString patchPath = answer.value(QStringLiteral("patchPath")).toString();
        if (patchPath.isEmpty()) {
            state.SkipWithError("the service sent no patch");
            return;
        }
        QByteArray patch = finished(manager.get(QNetworkRequest(QUrl(patchPath))));
        // The buffer reads the patch in place, so both must outlive the archive's use of them.
        QBuffer buffer(&patch);
        buffer.open(QIODevice::ReadOnly);
        TZipFileEx zip;
        zip.Open(&buffer, zmRead);
        for (int i = 0; i < zip.FileCount(); ++i)
            zip.Extract(i, out.path(), true);
        zip.Close();
        // At least one entry is expected for each of the 200 added components, so a truncated
        // patch cannot pass as a fast transfer.
        if (zip.FileCount() < kAdded) {
            state.SkipWithError("the patch is short");
            return;
        }
    }
}
BENCHMARK(BM_PlainTransfers)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv, [](const RatioReporter &AReporter) {
        // The names must match the registered ones including the iteration suffix.
        AReporter.PrintRatio("userlib_sync_vs_transfer", "BM_ClientSync/iterations:5", "BM_PlainTransfers/iterations:5");
        TWorld &w = World();
        // The device goes first, while the account and the service it works with still exist; the
        // service is stopped last. After a failed set-up these pointers may be null, and resetting
        // them does nothing.
        w.Device.reset();
        RegisterAccountAccess(nullptr);
        w.Service.reset();
    });
}
