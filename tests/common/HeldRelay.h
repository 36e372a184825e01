#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace zvtest {

/**
 * A relay in the test's own process between the client and a local server: what the
 * client sends goes on to the server, what the server answers comes back. While held,
 * what the client sends stays in the relay, so a request the program makes is still
 * waiting for its answer, however slow or quick the machine, until the test releases
 * it. A test that must see a request running holds it instead of hoping to catch it.
 *
 * Listens on 127.0.0.1 on a port the system gives and keeps it while it lives.
 */
class THeldRelay
{
public:
    explicit THeldRelay(quint16 ATargetPort) : FTargetPort(ATargetPort)
    {
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] {
            while (QTcpSocket *client = FServer.nextPendingConnection())
                Accept(client);
        });
    }
    ~THeldRelay()
    {
        for (const std::unique_ptr<TPair> &p : FPairs) {
            if (p->Client)
                p->Client->abort();
            if (p->Server)
                p->Server->abort();
        }
    }
    THeldRelay(const THeldRelay &) = delete;
    THeldRelay &operator=(const THeldRelay &) = delete;

    bool IsListening() const { return FServer.isListening(); }
    quint16 Port() const { return FServer.serverPort(); }
    /** "http://127.0.0.1:PORT" */
    QString Root() const { return QStringLiteral("http://127.0.0.1:%1").arg(Port()); }

    /** From now on what clients send waits in the relay. */
    void Hold() { FHeld = true; }
    /** Sends on what waited and lets everything through again. */
    void Release()
    {
        FHeld = false;
        for (const std::unique_ptr<TPair> &p : FPairs)
            Forward(*p);
    }
    bool IsHeld() const { return FHeld; }
    /** Bytes the clients sent that wait for the release. */
    qint64 WaitingBytes() const
    {
        qint64 n = 0;
        for (const std::unique_ptr<TPair> &p : FPairs)
            n += p->Waiting.size();
        return n;
    }

private:
    struct TPair
    {
        QPointer<QTcpSocket> Client, Server;
        QByteArray Waiting;
    };

    void Accept(QTcpSocket *AClient)
    {
        auto pair = std::make_unique<TPair>();
        TPair *p = pair.get();
        p->Client = AClient;
        p->Server = new QTcpSocket(AClient);
        QObject::connect(AClient, &QTcpSocket::readyRead, AClient, [this, p] {
            p->Waiting += p->Client->readAll();
            Forward(*p);
        });
        QObject::connect(p->Server, &QTcpSocket::readyRead, p->Server, [p] {
            if (p->Client)
                p->Client->write(p->Server->readAll());
        });
        QObject::connect(p->Server, &QTcpSocket::disconnected, p->Server, [p] {
            if (p->Client)
                p->Client->disconnectFromHost();
        });
        QObject::connect(AClient, &QTcpSocket::disconnected, AClient, [p] {
            if (p->Server)
                p->Server->disconnectFromHost();
        });
        p->Server->setProxy(QNetworkProxy::NoProxy);
        p->Server->connectToHost(QHostAddress::LocalHost, FTargetPort);
        FPairs.push_back(std::move(pair));
    }
    void Forward(TPair &APair)
    {
        if (FHeld || APair.Waiting.isEmpty() || !APair.Server)
            return;
        // Written while still connecting, the bytes go out once the connection stands.
        APair.Server->write(APair.Waiting);
        APair.Waiting.clear();
    }

    QTcpServer FServer;
    quint16 FTargetPort;
    bool FHeld = false;
    std::vector<std::unique_ptr<TPair>> FPairs;
};

} // namespace zvtest
