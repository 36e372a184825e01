#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

class QObject;

/** One network adapter as the adapter lists see it. */
struct TAdapterInfo {
    QString MacAddress;   // "00-1A-2B-3C-4D-5E", empty when the adapter has none
    QString FirstIp;      // empty when none
    QString FirstGateway; // empty when none
};

/** Questions about the machine, asked in a platform-neutral way. */
class TCustomPlatform
{
public:
    virtual ~TCustomPlatform() = default;
    virtual QString GetComputerName() = 0;
    virtual QString GetMacAddress() = 0;
    virtual QString GetUsingMacAddress() = 0;
    virtual QString GetUsingIPAddress() = 0;
    virtual bool GetConnectionState() = 0;
    virtual void SetWindowTopMost(QObject *Form) = 0;
    virtual QString GetAppVersionStr() = 0;
    virtual QString GetCPUID() = 0;
    virtual QPointF GetAvailableScreenSize() = 0;
    virtual void GetSystemFonts(QStringList &FontList) = 0;

    /** The adapter lists from a list of adapters, in its order, items joined by "|". */
    static QString MacList(const QList<TAdapterInfo> &Adapters);
    static QString UsingMacList(const QList<TAdapterInfo> &Adapters);
    static QString UsingIpList(const QList<TAdapterInfo> &Adapters);
    /** Bytes as two-digit upper-case hexadecimal numbers joined by "-"; empty for none or all zero. */
    static QString FormatMac(const QByteArray &Bytes);
};

/** The desktop answers (on Qt's network, screen and font services). */
class TDesktopPlatform : public TCustomPlatform
{
public:
    QString GetComputerName() override;
    QString GetMacAddress() override;
    QString GetUsingMacAddress() override;
    QString GetUsingIPAddress() override;
    bool GetConnectionState() override;
    /** Not offered on this platform: raises. */
    void SetWindowTopMost(QObject *Form) override;
    QString GetAppVersionStr() override;
    QString GetCPUID() override;
    QPointF GetAvailableScreenSize() override;
    void GetSystemFonts(QStringList &FontList) override;
    int GetScreenAvailableHeight();
    /** No stable node address comes from UUIDs here: always empty. */
    QString GetWindowMacAddress() { return QString(); }

    /** The machine's adapters, with the default gateway of each where one is routed. */
    static QList<TAdapterInfo> Adapters();
};

TCustomPlatform &GetCustomPlatform();
