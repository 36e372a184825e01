// Signing in through the sign-in dialog (its Login button until the dialog has
// closed with the user current) against a raw signed POST of the same e-mail and
// password to the same local web service, read until its reply has arrived.
// And the program's start in a child process until its page is painted, with a
// stored account and the service answering, against the same start with the
// stand-in account.

#include "BenchMain.h"
#include "BenchProject.h"

#include <ZvLocalService.h>
#include <cloud/accounts/FormAccountDialogs.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/UURLHelper.h>

#include <QComboBox>
#include <QDir>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <memory>

namespace {

using namespace zvbench;

const QByteArray kSecret = QByteArrayLiteral("bench-secret-0123456789abcdefghijklmnop");
const QString kEmail = QStringLiteral("bench@example.test");
const QString kPassword = QStringLiteral("bench-pw-1");

/** The account screens as nothing: the benchmark drives the dialog itself. */
class TNoDisplay : public IUserDisplay
{
public:
    void ShowUserInfo(const std::function<void(QObject *)> &, const std::function<void()> &) override {}
    void ShowWelcome(TWelcomeType, const std::function<void()> &) override {}
    void ShowLogin(TLoginCallFrom, TLoginDialogType, const std::function<void(bool)> &, bool) override {}
};

/** The service with one account, the client pointed at it, and a manager over a profile of its own. */
struct TWorld {
    std::unique_ptr<zvtest::TLocalService> Service;
    QTemporaryDir Profile;
    std::unique_ptr<TUserManager> Manager;
    bool Ready = false;
};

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
        QUrlQuery seed;
        seed.addQueryItem(QStringLiteral("email"), kEmail);
        seed.addQueryItem(QStringLiteral("password"), kPassword);
        seed.addQueryItem(QStringLiteral("name"), QStringLiteral("bench"));
        const QJsonObject r = zvtest::FetchJson(w->Service->Api(QStringLiteral("/test/seed/user")),
                                                seed.toString(QUrl::FullyEncoded).toUtf8());
        w->Manager = std::make_unique<TUserManager>(
            [](TUserManager &) { return std::make_unique<TNoDisplay>(); },
            w->Profile.filePath(QStringLiteral("Zorvane.dat")));
        w->Ready = r.value(QStringLiteral("code")).toInt(-1) == 0;
        return w;
    }();
    return *world;
}

template <class TDone>
bool RunUntil(TDone ADone)
{
    for (int i = 0; i < 200000 && !ADone(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return ADone();
}

void BM_DialogSignIn(benchmark::State &state)
{
    TWorld &w = World();
    if (!w.Ready) {
        state.SkipWithError("the local service did not start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        w.Manager->Logout();
        TLoginRegisterPresenter presenter(*w.Manager);
        presenter.CreateView(nullptr);
        TFormLoginRegister1 *form = presenter.Form();
        form->show();
        form->cbe_UserName->setEditText(kEmail);
        form->edt_Password->setText(kPassword);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        form->btn_Login->click();
        if (!RunUntil([&] { return form->result() == mrOk && w.Manager->CurrentUser(); })) {
            state.SkipWithError("the dialog did not sign in");
            return;
        }
    }
}
BENCHMARK(BM_DialogSignIn)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_RawSignedPost(benchmark::State &state)
{
    TWorld &w = World();
    if (!w.Ready) {
        state.SkipWithError("the local service did not start");
        return;
    }
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    const QByteArray form = zvtest::SignedForm({{QStringLiteral("email"), kEmail}, {QStringLiteral("password"), kPassword}}, kSecret);
    QNetworkRequest request(QUrl(w.Service->Api(QStringLiteral("/user/login"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    for (auto _ : state) {
        QNetworkReply *reply = manager.post(request, form);
        if (!RunUntil([&] { return reply->isFinished(); })) {
            state.SkipWithError("no reply");
            return;
        }
        const QJsonObject r = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        if (r.value(QStringLiteral("sid")).toString().isEmpty()) {
            state.SkipWithError("the raw sign-in was refused");
            return;
        }
    }
}
BENCHMARK(BM_RawSignedPost)->Unit(benchmark::kMillisecond)->Iterations(15);

/** A stored profile for a child program: its own keys file and, enciphered with
 *  those keys, the bench's account signed in with a token of the service. */
class TChildProfile : public TUserProfile
{
public:
    explicit TChildProfile(const QString &ADataDir)
        : TUserProfile(ADataDir + QStringLiteral("/Zorvane.dat")), FDataDir(ADataDir)
    {
    }
    /** False when the keys file cannot be written. */
    bool WriteKeys() const
    {
        QDir().mkpath(FDataDir + QStringLiteral("/config"));
        QFile keys(FDataDir + QStringLiteral("/config/keys.json"));
        if (!keys.open(QIODevice::WriteOnly))
            return false;
        keys.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QJsonObject o{{QStringLiteral("FilePassword"), FilePassword()}, {QStringLiteral("ValueKey"), ValueKey()}};
        return keys.write(QJsonDocument(o).toJson()) > 0;
    }

protected:
    QString FilePassword() const override { return QStringLiteral("bench-child-file-password-0123456789abcdefgh"); }
    QString ValueKey() const override { return QStringLiteral("bench-child-value-key-0123456789abcdefgh"); }

private:
    QString FDataDir;
};

/** A token of the bench's account, signed in once for all the child programs. */
const QString &ChildToken()
{
    static const QString token = [] {
        TWorld &w = World();
        if (!w.Ready)
            return QString();
        const QJsonObject r = zvtest::FetchJson(
            w.Service->Api(QStringLiteral("/user/login")),
            zvtest::SignedForm({{QStringLiteral("email"), kEmail}, {QStringLiteral("password"), kPassword}}, kSecret));
        return r.value(QStringLiteral("sid")).toString();
    }();
    return token;
}

/** Starts the program with AOption over the generated project in a fresh data folder
 *  (holding the stored account when AStoredAccount) until it ends; the preparation is not timed. */
bool RunProgram(benchmark::State &state, const char *AOption, bool AStoredAccount)
{
    state.PauseTiming();
    TWorld &w = World();
    QTemporaryDir data, runtime;
    if (AStoredAccount) {
        TChildProfile profile(data.path());
        if (!profile.WriteKeys()) {
            state.ResumeTiming();
            return false;
        }
        profile.Open();
        TUserInfo user;
        user.SetEmail(kEmail);
        user.FSid = ChildToken();
        user.FNickName = QStringLiteral("bench");
        profile.SetLastUser(&user);
        profile.Save();
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZORVANE_DATA_DIR"), data.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("ZORVANE_API_BASE"), w.Service->ApiBase());
    env.insert(QStringLiteral("ZORVANE_SIGN_SECRET"), QString::fromLatin1(kSecret));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    state.ResumeTiming();
    p.start(QStringLiteral(ZV_BINARY_DIR "/app/zorvane"), {QString::fromLatin1(AOption), BenchProjectFile()});
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void BM_StartSignedIn(benchmark::State &state)
{
    BenchProjectFile();
    if (!World().Ready || ChildToken().isEmpty()) {
        state.SkipWithError("the local service did not start or sign in");
        return;
    }
    for (auto _ : state)
        if (!RunProgram(state, "--zv-first-paint-signed-in", true))
            state.SkipWithError("the program did not paint its page");
}
BENCHMARK(BM_StartSignedIn)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StartStandIn(benchmark::State &state)
{
    BenchProjectFile();
    if (!World().Ready) {
        state.SkipWithError("the local service did not start");
        return;
    }
    for (auto _ : state)
        if (!RunProgram(state, "--zv-first-paint-stand-in", false))
            state.SkipWithError("the program did not paint its page");
}
BENCHMARK(BM_StartStandIn)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv, [](const RatioReporter &AReporter) {
        AReporter.PrintRatio("signin_vs_raw_post", "BM_DialogSignIn/iterations:15", "BM_RawSignedPost/iterations:15");
        AReporter.PrintRatio("start_signed_in_vs_stand_in", "BM_StartSignedIn/iterations:3",
                             "BM_StartStandIn/iterations:3");
        TWorld &w = World();
        w.Manager.reset();
        w.Service.reset();
    });
}
