#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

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
    parser.addOption(portOpt);
    parser.addOption(dataOpt);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOpt).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "invalid port\n");
        return 2;
    }
    QDir().mkpath(parser.value(dataOpt));

    QHttpServer server;
    server.route(QStringLiteral("/ping"), [] {
        return QHttpServerResponse(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("message"), QStringLiteral("ok")}});
    });
    // Loopback only: this program is a test and development peer, never a public host.
    const quint16 bound = server.listen(QHostAddress::LocalHost, static_cast<quint16>(port));
    if (bound == 0) {
        std::fprintf(stderr, "cannot listen on port %u\n", port);
        return 1;
    }
    std::printf("%u\n", bound);
    std::fflush(stdout);
    return app.exec();
}
