#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTcpSocket;
class QHttpServerRequest;
class TPreviewHttpServer;
class TPreviewTcpServer;

/**
 * The small HTTP server from which a phone's viewer app fetches the open
 * project. It listens on one LAN address only while the phone preview panel is
 * open, and answers only inside a random path segment that changes at every
 * start: someone on the same network who does not hold the QR code gets 404.
 * Only GET and HEAD without a body are answered, the Host header must name the
 * server's own address, and a few connections at a time are served; an idle
 * one is closed. The served file is streamed from disk in large pieces.
 * A phone's browser that opens the QR address is sent to the web site's page
 * about the viewer app; a site on loopback is out of its reach, so the page is
 * then answered here, under the same path segment.
 *
 * Runs on the main thread: the project fields are read where they are written.
 */
class TLocalWebServerManager : public QObject
{
public:
    TLocalWebServerManager(quint16 APort, bool AIsEncryptContent, QObject *AParent = nullptr);
    ~TLocalWebServerManager() override;

    static constexpr int MaxConnections = 8;
    static constexpr qint64 MaxRequestBytes = 16 * 1024;
    static constexpr qint64 PieceSize = 64 * 1024;
    static constexpr int TokenLength = 22;
    /** The Referer the viewer app sends with a download. */
    static constexpr const char *ViewerReferer = "Zorvane";
    static constexpr const char *PreviewDocument = "mobilepreview";

    quint16 port() const { return FPort; }
    bool IsEncryptContent() const { return FIsEncryptContent; }
    bool UseForImport() const { return FUseForImport; }
    void SetUseForImport(bool AValue) { FUseForImport = AValue; }

    QString IP() const { return FIP; }
    /** Takes effect at the next start. */
    void SetIP(const QString &AValue) { FIP = AValue; }
    /** The LAN addresses found at the last start, best first. */
    const QStringList &IPList() const { return FIPList; }
    /** Error lines of the last start (not localised, not shown). */
    QString ActiveErrLog() const { return FActiveErrLog; }

    QString ProjectID() const { return FProjectID; }
    void SetProjectID(const QString &AValue) { FProjectID = AValue; }
    QString ProjectName() const { return FProjectName; }
    void SetProjectName(const QString &AValue) { FProjectName = AValue; }
    /** Whether the served copy is a team project ("zvt"); follows the open project when not set. */
    void SetTeamProject(int AValue) { FTeamProject = AValue; }
    bool IsTeamProject() const;

    bool Active() const;
    void SetActive(bool AValue);
    /** "http://ip:port". */
    QString Root() const;
    /** The path segment this start answers under; empty while inactive. */
    QString Token() const { return FToken; }
    /** The address the QR code shows: Root + "/" + token + "/mobilepreview". */
    QString PreviewURL() const;
    /** Where a download without the viewer app's Referer is sent: the web site's viewer-app
     *  page, or this server's own copy of it (inside the token) when the site is on loopback. */
    QString ViewerAppPageURL() const;
    /** Whether an address names this machine only (loopback, "localhost", no host). */
    static bool IsLoopbackSite(const QString &AURL);

    /** Called when a start fails, with the localised message. */
    std::function<void(TLocalWebServerManager *ASender, const QString &AMessage)> OnError;
    /** The machine's IPv4 addresses; the default asks the network interfaces
     *  and leaves loopback out (no phone reaches it). */
    std::function<QStringList()> AddressLister;
    using TAddressLister = std::function<QStringList()>;
    /** The AddressLister new servers start with (null: the interfaces); returns the previous one. */
    static TAddressLister SetDefaultAddressLister(TAddressLister AValue);
    /** Replaces the random path segment (fuzzing and benchmarks); empty: a random one per start. */
    QString FixedToken;
    /** Milliseconds after which a connection without traffic is closed. */
    int IdleMsec = 30000;

    void HelpError();
    void HelpWhatIsSprite();

    /** The folder name of the served copy: the ID when it is a safe file name, else its MD5. */
    static QString ProjectFolderName(const QString &AProjectID);
    /** Where the presenter copies the project to and this server serves it from. */
    static QString PreviewFileName(const QString &AProjectID, bool ATeamProject);
    QString ServedFileName() const;
    /** Copies ASource to ATarget through a new file renamed into place: a download
     *  that is running keeps the file it opened, and the copy never meets a locked file. */
    static bool PlaceCopy(const QString &ASource, const QString &ATarget, QString *AError = nullptr);
    /** The order of the address list: addresses starting with "192" before those without "192". */
    static void SortAddresses(QStringList &AList);
    static QStringList LocalAddresses();

    int ConnectionCount() const { return static_cast<int>(FConnections.size()); }

private:
    friend class TPreviewHttpServer;
    friend class TPreviewTcpServer;
    void Fail(const QString &ALine);
    void Stop();
    bool AcceptConnection(QTcpSocket *ASocket);
    void HandleRequest(const QHttpServerRequest &ARequest, QTcpSocket *ASocket);

    quint16 FPort;
    QString FIP;
    QStringList FIPList;
    bool FIsEncryptContent;
    QString FActiveErrLog;
    bool FUseForImport = false;
    QString FProjectID;
    QString FProjectName;
    int FTeamProject = -1;
    QString FToken;
    std::unique_ptr<TPreviewHttpServer> FHttp;
    QPointer<TPreviewTcpServer> FListener;
    QSet<QTcpSocket *> FConnections;
};
