/*
 * Runs a small HTTP service on the loopback interface, or, with --error-reports, prints the stored
 * reports as JSON and ends. main checks the options first, then fills one TServiceContext with the
 * data folder, the secret, the database connection's name and the fixtures flag, and hands it to
 * AddRoutes and the Register functions. Routes are matched in the order they are added, so the
 * core ones go in before the families. Exit code 2 stands for unusable options, 1 for a folder,
 * database or port that could not be had.
 */
#include "ServiceCore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSslCertificate>
#include <QSslKey>

#include <cstdio>

#include <sys/stat.h>

namespace {

/** The signing secret: the environment wins over "service.json" in the data folder. */
QByteArray ReadSecret(const QString &dataDir)
{
    // An empty variable counts as unset, so the file is still asked.
    const QByteArray fromEnv = qgetenv("ZORVANE_SIGN_SECRET");
    if (!fromEnv.isEmpty())
        return fromEnv;
    QFile file(QDir(dataDir).filePath(QStringLiteral("service.json")));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // Malformed JSON, a missing key and a value that is no string all end as an empty array, just
    // as a missing file does.
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("signSecret")).toString().toUtf8();
}

QHttpServerResponse Ping(const TServiceContext &, const TCaller &)
{
    return JsonReply(0, QStringLiteral("ok"));
}

QHttpServerResponse ProxyTest(const TServiceContext &, const TCaller &)
{
    return JsonReply(0, QStringLiteral("proxy ok"));
}

// A bare 404 status, without the JSON body that the two handlers above answer with.
QHttpServerResponse NoFixture(const TServiceContext &, const TCaller &)
{
    return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
}

/** The proxy dialog's test address is part of the protocol; every other "/test/" route is
 *  a fixture that could change the data, so a peer started without --fixtures answers it
 *  with 404 (the first route that matches wins). */
QList<TRoute> CoreRoutes(bool fixtures)
{
    using enum TMethod;
    using enum TWho;
    QList<TRoute> routes{
        {.Path = "/ping", .Method = Any, .Who = Anyone, .Handler = Ping, .UnderApi = false},
        {.Path = "/test/proxy", .Method = Any, .Who = Anyone, .Handler = ProxyTest},
    };
    // An <arg> stands for one path segment, so "/test/seed/x" needs a pattern of its own.
    // "/test/proxy" is already in the list and therefore still answers.
    if (!fixtures)
        routes << TRoute{.Path = "/test/<arg>", .Method = Any, .Who = Anyone, .Handler = NoFixture}
               << TRoute{.Path = "/test/seed/<arg>", .Method = Any, .Who = Anyone, .Handler = NoFixture};
    return routes;
}

/** The owner's way to the stored error reports: the database of the data folder, read
 *  where it lies (opened read-only, never made). */
int PrintErrorReports(const QString &dataDir)
{
    const QString file = QDir(dataDir).filePath(QStringLiteral("service.sqlite"));
    // Tested before SQLite is involved, so that a wrong folder gets a message naming it.
    if (!QFileInfo(file).isFile()) {
        std::fprintf(stderr, "no service database in %s\n", qPrintable(dataDir));
        return 1;
    }
    QJsonObject reports;
    {
        // The handle lives in a block of its own: removeDatabase below expects that no
        // QSqlDatabase object still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reports"));
        db.setDatabaseName(file);
        // The timeout waits up to five seconds for a lock, so the reports can be read while a
        // running service writes.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(db.lastError().text()));
            return 1;
        }
        reports = ErrorReportsJson(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reports"));
    const QByteArray text = QJsonDocument(reports).toJson(QJsonDocument::Compact);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zorvane-service"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port to listen on (0 = any free port)."),
                               QStringLiteral("N"), QStringLiteral("0"));
    QCommandLineOption dataOpt(QStringLiteral("data"), QStringLiteral("Folder for the service's data."),
                               QStringLiteral("DIR"), QDir::currentPath());
    QCommandLineOption fixturesOpt(QStringLiteral("fixtures"),
                                   QStringLiteral("Answer the \"/v3/test/\" fixtures of the client's tests."));
    QCommandLineOption certOpt(QStringLiteral("tls-cert"),
                               QStringLiteral("PEM certificate: answer over HTTPS only (needs --tls-key)."),
                               QStringLiteral("FILE"));
    QCommandLineOption keyOpt(QStringLiteral("tls-key"), QStringLiteral("PEM private key of --tls-cert."),
                              QStringLiteral("FILE"));
    QCommandLineOption reportsOpt(QStringLiteral("error-reports"),
                                  QStringLiteral("Print the error reports stored in the data folder as JSON and end."));
    parser.addOption(portOpt);
    parser.addOption(dataOpt);
    parser.addOption(fixturesOpt);
    parser.addOption(certOpt);
    parser.addOption(keyOpt);
    parser.addOption(reportsOpt);
    // Ends the program itself on --help or an unknown option.
    parser.process(app);

    // What the service keeps (accounts, reports with their senders' e-mail, libraries) is
    // its owner's alone: nothing it writes is readable by the machine's other users.
    ::umask(077);
    // Handled before the TLS and port checks, which do not matter to a run that never listens.
    if (parser.isSet(reportsOpt))
        return PrintErrorReports(QDir(parser.value(dataOpt)).absolutePath());

    // Both or neither: half a TLS set-up would quietly answer in plain text.
    if (parser.isSet(certOpt) != parser.isSet(keyOpt)) {
        std::fprintf(stderr, "--tls-cert and --tls-key go together\n");
        return 2;
    }
    QSslCertificate certificate;
    QSslKey key;
    if (parser.isSet(certOpt)) {
        QFile certFile(parser.value(certOpt)), keyFile(parser.value(keyOpt));
        // A file that does not open leaves its object null, which the common test below reports.
        if (certFile.open(QIODevice::ReadOnly))
            certificate = QSslCertificate(&certFile, QSsl::Pem);
        if (keyFile.open(QIODevice::ReadOnly)) {
            // Read into memory because the bytes may be parsed twice: QSslKey must be told the
            // algorithm, so EC is tried first and RSA after it.
            const QByteArray pem = keyFile.readAll();
            key = QSslKey(pem, QSsl::Ec, QSsl::Pem);
            if (key.isNull())
                key = QSslKey(pem, QSsl::Rsa, QSsl::Pem);
        }
        if (certificate.isNull() || key.isNull()) {
            std::fprintf(stderr, "cannot read the TLS certificate or key\n");
            return 2;
        }
    }

    bool ok = false;
    const uint port = parser.value(portOpt).toUInt(&ok);
    // The upper bound protects the cast to quint16 further down: 70000 would wrap to 4464 and
    // listen on a port nobody asked for.
    if (!ok || port > 65535) {
        std::fprintf(stderr, "invalid port\n");
        return 2;
    }
    TServiceContext context;
    // Made absolute, so that later uses do not depend on the working directory.
    context.DataDir = QDir(parser.value(dataOpt)).absolutePath();
    if (!QDir().mkpath(context.DataDir)) {
        std::fprintf(stderr, "cannot create the data folder\n");
        return 1;
    }
    context.Secret = ReadSecret(context.DataDir);
    context.ConnectionName = QStringLiteral("service");
    {
        const QString file = QDir(context.DataDir).filePath(QStringLiteral("service.sqlite"));
        // Only the local handle ends with this block. The connection stays open and registered
        // under ConnectionName, where it can be fetched by name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), context.ConnectionName);
        db.setDatabaseName(file);
        if (!db.open()) {
            std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(db.lastError().text()));
            return 1;
        }
        // A database an older service made keeps the mode it was made with.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    QHttpServer server;
    // Set before any route is added, since CoreRoutes chooses by it and the context goes to every
    // family.
    context.Fixtures = parser.isSet(fixturesOpt);
    AddRoutes(server, context, TFamily(), CoreRoutes(context.Fixtures));
    RegisterTestHandlers(server, context);
    RegisterUserHandlers(server, context);
    RegisterFeedbackHandlers(server, context);
    RegisterTeamHandlers(server, context);
    RegisterUpdateHandlers(server, context);
    RegisterSiteHandlers(server, context);
    RegisterSyncHandlers(server, context);
    RegisterPhotoHandlers(server, context);
    RegisterLibHandlers(server, context);

    if (!certificate.isNull())
        server.sslSetup(certificate, key, QSsl::TlsV1_2OrLater);

    // Loopback only: this program is a test and development peer, never a public host.
    const quint16 bound = server.listen(QHostAddress::LocalHost, static_cast<quint16>(port));
    // listen gives the port really bound, and 0 when it failed.
    if (bound == 0) {
        std::fprintf(stderr, "cannot listen on port %u\n", port);
        return 1;
    }
    // With --port 0 this line is how the caller learns the port. The flush is needed because
    // output to a pipe is buffered and exec does not return while the service runs.
    std::printf("%u\n", bound);
    std::fflush(stdout);
    return app.exec();
}
