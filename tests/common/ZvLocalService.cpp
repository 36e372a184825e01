/*
 * Runs the service as a child process and talks to it through blocking requests. Start passes port
 * 0 and learns the real port from the child's first output line; Root, ApiBase and Api build
 * addresses from that port, so they are of use only between a successful Start and Stop. The
 * waiting helpers keep the event loop turning, so the code under test goes on working meanwhile.
 */
#include "ZvLocalService.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace zvtest {

TLocalService::TLocalService(const QProcessEnvironment &Extra)
    : FExtra(Extra)
{
}

TLocalService::~TLocalService()
{
    Stop();
}

QString TLocalService::ProgramPath()
{
#ifdef ZV_BINARY_DIR
    return QStringLiteral(ZV_BINARY_DIR "/service/zorvane-service");
#else
    return QStringLiteral("zorvane-service");
#endif
}

// Start reads these arguments once, but Root looks at them on every call: set while the service
// runs, they would change the address and not the service.
void TLocalService::UseTls(const QString &CertFile, const QString &KeyFile)
{
    FTlsArgs = {QStringLiteral("--tls-cert"), CertFile, QStringLiteral("--tls-key"), KeyFile};
}

bool TLocalService::Start()
{
    // Ends an earlier child first. The data folder belongs to the object, not to the child, so a
    // second Start finds what the first run stored.
    Stop();
    if (!FDataDir.isValid()) {
        FError = QStringLiteral("no temporary folder");
        return false;
    }
    FProcess = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A secret set in the tester's own environment must not reach the child; one given in Extra is
    // put back by the loop below.
    env.remove(QStringLiteral("ZORVANE_SIGN_SECRET"));
    for (const QString &key : FExtra.keys())
        env.insert(key, FExtra.value(key));
    FProcess->setProcessEnvironment(env);
    // Keeps error output out of the line the port is read from.
    FProcess->setProcessChannelMode(QProcess::SeparateChannels);
    FProcess->start(ProgramPath(), QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                                               FDataDir.path(), QStringLiteral("--fixtures")}
                                       + FTlsArgs);
    if (!FProcess->waitForStarted(10000)) {
        FError = QStringLiteral("cannot start %1: %2").arg(ProgramPath(), FProcess->errorString());
        FProcess.reset();
        return false;
    }
    QByteArray line;
    QDeadlineTimer deadline(15000);
    // The line may arrive in pieces, so output is gathered until a newline comes, the child ends
    // or the time is up.
    while (!line.contains('\n') && !deadline.hasExpired()) {
        if (FProcess->state() != QProcess::Running)
            break;
        FProcess->waitForReadyRead(200);
        line += FProcess->readAllStandardOutput();
    }
    bool ok = false;
    // Only the first line counts: "45123\nready\n" gives 45123. With no output the text is empty
    // and the conversion fails.
    const uint port = line.trimmed().split('\n').value(0).trimmed().toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        // The error output is read before Stop, which destroys the process object and its buffers.
        FError = QStringLiteral("service did not report a port: %1 %2")
                     .arg(QString::fromUtf8(line), QString::fromUtf8(FProcess->readAllStandardError()));
        Stop();
        return false;
    }
    FPort = static_cast<quint16>(port);
    return true;
}

void TLocalService::Stop()
{
    if (!FProcess)
        return;
    if (FProcess->state() != QProcess::NotRunning) {
        FProcess->terminate();
        // A polite end first, then a forced one; the wait after kill lets the child be gone before
        // its object is destroyed.
        if (!FProcess->waitForFinished(5000)) {
            FProcess->kill();
            FProcess->waitForFinished(5000);
        }
    }
    FProcess.reset();
    FPort = 0;
}

bool TLocalService::IsRunning() const
{
    return FProcess && FProcess->state() == QProcess::Running;
}

QJsonArray TLocalService::StoredErrorReports() const
{
    QProcess reader;
    reader.start(ProgramPath(), {QStringLiteral("--data"), DataDir(), QStringLiteral("--error-reports")});
    // Any failure gives an empty array, just as a service with no reports does.
    if (!reader.waitForFinished(30000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return QJsonArray();
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object().value(QStringLiteral("data")).toArray();
}

QString TLocalService::Root() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(FTlsArgs.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"))
        .arg(FPort);
}

QString TLocalService::ApiBase() const
{
    return Root() + QStringLiteral("/v3");
}

QString TLocalService::Api(const QString &Path) const
{
    return ApiBase() + Path;
}

bool WaitFor(const std::function<bool()> &Done, int TimeOutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one met during the last round still counts as
    // success.
    while (!Done()) {
        if (timer.elapsed() > TimeOutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents alone does not carry out deleteLater here, so a condition waiting for an
        // object to go might never come true.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

bool PassTimersDueWithin(int AMs)
{
    QObject context; // the timer goes with it when the wait gives up
    bool fired = false;
    QTimer::singleShot(AMs, Qt::PreciseTimer, &context, [&fired] { fired = true; });
    // The ceiling is added to the timer's own time: 300 ms may take up to 10300.
    return WaitFor([&fired] { return fired; }, WaitCeilingMs + AMs);
}

QByteArray FetchRaw(const QString &Url, const QByteArray &PostForm, int *Status)
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request{QUrl(Url)};
    QNetworkReply *reply = nullptr;
    // Null and empty differ: the default argument sends a GET, while an empty but non-null array
    // posts an empty body.
    if (PostForm.isNull()) {
        reply = manager.get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        reply = manager.post(request, PostForm);
    }
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Only a guard against a service that never answers: tens of megabytes sent to a refusal
    // take many seconds on a busy machine.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    // If the reply had already finished, its signal would be past and the loop would run until the
    // guard timer.
    if (!reply->isFinished())
        loop.exec();
    // Without an HTTP answer the attribute is invalid and the status becomes 0.
    if (Status)
        *Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

QJsonObject FetchJson(const QString &Url, const QByteArray &PostForm)
{
    return QJsonDocument::fromJson(FetchRaw(Url, PostForm)).object();
}

QByteArray SignedForm(QList<QPair<QString, QString>> Fields, const QByteArray &Secret)
{
    QStringList entries;
    for (const auto &f : Fields)
        entries << f.first + QLatin1Char('=') + f.second;
    std::sort(entries.begin(), entries.end());
    // The signature covers the plain values, before any encoding. Fields b=2 and a=1 with secret k
    // give "a=1&b=2&key=k", while the form keeps the caller's order with sign last.
    const QByteArray source = entries.join(QLatin1Char('&')).toUtf8() + "&key=" + Secret;
    Fields.append({QStringLiteral("sign"),
                   QString::fromLatin1(QCryptographicHash::hash(source, QCryptographicHash::Md5).toHex().toUpper())});
    QUrlQuery q;
    // Encoded by hand because QUrlQuery leaves a plus sign as it is, and a form reader takes that
    // for a space; a+b goes out as a%2Bb.
    for (const auto &f : Fields)
        q.addQueryItem(f.first, QString::fromLatin1(QUrl::toPercentEncoding(f.second)));
    return q.toString(QUrl::FullyEncoded).toUtf8();
}

} // namespace zvtest
