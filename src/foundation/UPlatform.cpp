/*
 * Answers questions about the machine from Qt's network, screen and font classes, the kernel's
 * routing table and the processor itself. The three address getters take a fresh snapshot of the
 * adapters on each call and pass it to static filters, which work on plain data and so need no
 * real hardware. Nothing is cached except the single platform object. Screen and font queries
 * depend on a running GUI application and give zero or an empty list without one.
 */
#include "UPlatform.h"

#include "HalvikError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QScreen>
#include <QSysInfo>
#include <QtEndian>

#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

bool IsSet(const QString &Address)
{
    return !Address.isEmpty() && Address != QLatin1String("0.0.0.0");
}

/** Default gateways by interface name, from the kernel's routing table. */
QHash<QString, QString> Gateways()
{
    QHash<QString, QString> result;
    QFile routes(QStringLiteral("/proc/net/route"));
    if (!routes.open(QIODevice::ReadOnly))
        return result;
    routes.readLine(); // heading
    while (!routes.atEnd()) {
        const QList<QByteArray> cols = routes.readLine().simplified().split(' ');
        // The first row with a nonzero gateway wins for an interface. Rows without a gateway are
        // not stored, so they cannot hide a later one that has it.
        if (cols.size() < 3 || result.contains(QString::fromLatin1(cols[0])))
            continue;
        bool ok = false;
        // The kernel prints the address as a hexadecimal number in network byte order: on a
        // little-endian machine "0101A8C0" is read as 0x0101A8C0 and swapped to 0xC0A80101, which
        // is 192.168.1.1.
        const quint32 gw = cols[2].toUInt(&ok, 16);
        if (ok && gw != 0)
            result.insert(QString::fromLatin1(cols[0]), QHostAddress(qFromBigEndian(gw)).toString());
    }
    return result;
}

QString JoinItems(const QStringList &Items)
{
    return Items.join(QLatin1Char('|'));
}

} // namespace

QString TCustomPlatform::FormatMac(const QByteArray &Bytes)
{
    if (Bytes.isEmpty() || Bytes.count('\0') == Bytes.size())
        return QString();
    QStringList parts;
    // The cast keeps bytes above 7F from turning negative where char is signed, which would break
    // the two-digit form.
    for (char b : Bytes)
        parts << QStringLiteral("%1").arg(static_cast<unsigned char>(b), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char('-'));
}

QString TCustomPlatform::MacList(const QList<TAdapterInfo> &Adapters)
{
    QStringList items;
    for (const auto &a : Adapters)
        if (!a.MacAddress.isEmpty())
            items << a.MacAddress;
    return JoinItems(items);
}

QString TCustomPlatform::UsingMacList(const QList<TAdapterInfo> &Adapters)
{
    QStringList items;
    for (const auto &a : Adapters)
        if (!a.MacAddress.isEmpty() && IsSet(a.FirstIp))
            items << a.MacAddress;
    return JoinItems(items);
}

QString TCustomPlatform::UsingIpList(const QList<TAdapterInfo> &Adapters)
{
    QStringList items;
    for (const auto &a : Adapters)
        if (!a.MacAddress.isEmpty() && IsSet(a.FirstIp) && IsSet(a.FirstGateway))
            items << a.FirstIp;
    return JoinItems(items);
}

QList<TAdapterInfo> TDesktopPlatform::Adapters()
{
    QList<TAdapterInfo> result;
    const QHash<QString, QString> gateways = Gateways();
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces) {
        if (i.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        TAdapterInfo info;
        // An adapter without a hardware address gives no bytes here, hence an empty MacAddress,
        // which the list filters skip.
        info.MacAddress = FormatMac(QByteArray::fromHex(i.hardwareAddress().remove(QLatin1Char(':')).toLatin1()));
        for (const QNetworkAddressEntry &entry : i.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                info.FirstIp = entry.ip().toString();
                break;
            }
        }
        // Both sides use the kernel's interface name as key; an interface with no stored gateway
        // yields an empty string.
        info.FirstGateway = gateways.value(i.name());
        result.append(info);
    }
    return result;
}

QString TDesktopPlatform::GetComputerName()
{
    return QSysInfo::machineHostName();
}

QString TDesktopPlatform::GetMacAddress()
{
    return MacList(Adapters());
}

QString TDesktopPlatform::GetUsingMacAddress()
{
    return UsingMacList(Adapters());
}

QString TDesktopPlatform::GetUsingIPAddress()
{
    return UsingIpList(Adapters());
}

bool TDesktopPlatform::GetConnectionState()
{
    // Looks only at interface flags and sends nothing, so true means a link is up, not that a
    // server can be reached.
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces)
        if (!i.flags().testFlag(QNetworkInterface::IsLoopBack) && i.flags().testFlag(QNetworkInterface::IsUp) &&
            i.flags().testFlag(QNetworkInterface::IsRunning))
            return true;
    return false;
}

void TDesktopPlatform::SetWindowTopMost(QObject *)
{
    RaiseUnknownError();
}

QString TDesktopPlatform::GetAppVersionStr()
{
    QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        parts = QStringList{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")};
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

QString TDesktopPlatform::GetCPUID()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Leaf 1 holds the feature bits (EDX) and the model signature (EAX), so machines with the same
    // processor model can share this value. EDX 0xBFEBFBFF and EAX 0x000906EA give
    // "BFEBFBFF000906EA".
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return QStringLiteral("%1%2").arg(edx, 8, 16, QLatin1Char('0')).arg(eax, 8, 16, QLatin1Char('0')).toUpper();
#endif
    return QString();
}

QPointF TDesktopPlatform::GetAvailableScreenSize()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QPointF();
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QPointF();
    // The desktop already leaves out its panels and task bars here.
    const QRect area = screen->availableGeometry();
    return QPointF(area.width(), area.height());
}

int TDesktopPlatform::GetScreenAvailableHeight()
{
    // Measures the full screen, panels included, and subtracts fixed amounts: 1080 gives 1010.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || !QGuiApplication::primaryScreen())
        return 0;
    // A window caption is about 30 pixels on the usual desktops.
    return QGuiApplication::primaryScreen()->size().height() - 30 - 40;
}

void TDesktopPlatform::GetSystemFonts(QStringList &FontList)
{
    FontList.clear();
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    const QStringList families = QFontDatabase::families();
    for (const QString &family : families) {
        const QString name = family.left(32);
        // Compares the shortened name with the last one kept, so only neighbours merge, including
        // two families that differ after their 32nd character.
        if (!FontList.isEmpty() && FontList.last().compare(name, Qt::CaseInsensitive) == 0)
            continue;
        FontList << name;
    }
}

TCustomPlatform &GetCustomPlatform()
{
    // Built on the first call and kept until the program exits; callers get a reference and must
    // not delete it.
    static std::unique_ptr<TCustomPlatform> platform = std::make_unique<TDesktopPlatform>();
    return *platform;
}
