#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace zvtest {

/** Our own zorvane-service, started as a child process on 127.0.0.1 and a free port
 *  with a data folder of its own; stopped when the object goes. */
class TLocalService
{
public:
    /** Extra environment for the child (the signing secret, for one). */
    explicit TLocalService(const QProcessEnvironment &Extra = QProcessEnvironment());
    ~TLocalService();
    TLocalService(const TLocalService &) = delete;
    TLocalService &operator=(const TLocalService &) = delete;

    /** Before Start: the service answers over HTTPS only, with these PEM files. */
    void UseTls(const QString &CertFile, const QString &KeyFile);
    /** Starts the service; false (with the reason in Error()) when it does not come up. */
    bool Start();
    void Stop();
    bool IsRunning() const;

    quint16 Port() const { return FPort; }
    /** "http://127.0.0.1:PORT" ("https" with UseTls) */
    QString Root() const;
    /** Root() + "/v3", the API base the client is configured with. */
    QString ApiBase() const;
    /** ApiBase() + Path. */
    QString Api(const QString &Path) const;
    QString DataDir() const { return FDataDir.path(); }
    /** The error reports the service stored, oldest first, read as its owner reads them:
     *  from its database, by the service program's "--error-reports" (no route gives them). */
    QJsonArray StoredErrorReports() const;
    QString Error() const { return FError; }

    /** Path of the service program built beside the tests. */
    static QString ProgramPath();

private:
    QProcessEnvironment FExtra;
    QStringList FTlsArgs;
    QTemporaryDir FDataDir;
    std::unique_ptr<QProcess> FProcess;
    quint16 FPort = 0;
    QString FError;
};

/** The one ceiling of every wait in the tests for something to happen: far beyond what any
 *  step takes on a busy machine, reached only when the awaited thing never comes. A wait may
 *  give itself more (a child program, a large upload), never less. */
inline constexpr int WaitCeilingMs = 10000;

/** Runs the event loop until Done() is true or TimeOutMs passes; returns Done(). */
bool WaitFor(const std::function<bool()> &Done, int TimeOutMs = WaitCeilingMs);

/** Runs events until a timer started now for AMs has fired: every timer due before it (a step
 *  the program puts off by a few milliseconds, such as a rename after its box closed) has run
 *  by then, however busy the machine. False when it never fired (within the shared ceiling). */
bool PassTimersDueWithin(int AMs);

/** A blocking GET/POST of the service, for test set-up and read-back only
 *  (independent of the client code under test). */
QByteArray FetchRaw(const QString &Url, const QByteArray &PostForm = QByteArray(), int *Status = nullptr);
QJsonObject FetchJson(const QString &Url, const QByteArray &PostForm = QByteArray());

/** A form signed as the client signs one (sorted pairs, MD5 with the secret), url-encoded. */
QByteArray SignedForm(QList<QPair<QString, QString>> Fields, const QByteArray &Secret);

} // namespace zvtest
