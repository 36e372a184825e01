/*
 * Checks the platform service in two ways. The static list and address formatters get fixed
 * adapters and bytes, so their exact text is compared. The answers of the running machine cannot
 * be known beforehand, so they are checked for their form alone.
 */
#include <foundation/HalvikError.h>
#include <foundation/UPlatform.h>

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(PlatformService, AdapterLists)
{
    const QList<TAdapterInfo> adapters = {
        {"00-1A-2B-3C-4D-5E", "192.168.1.20", "192.168.1.1"}, // wired, routed
        {"66-77-88-99-AA-BB", "", ""},                        // Wi-Fi, disconnected
        {"", "10.0.0.5", "10.0.0.1"},                         // no hardware address
        {"11-22-33-44-55-66", "10.1.0.5", "0.0.0.0"},         // address, no gateway
        {"AA-AA-AA-AA-AA-AA", "0.0.0.0", "10.0.0.1"},
    };
    EXPECT_EQ(TCustomPlatform::MacList(adapters), "00-1A-2B-3C-4D-5E|66-77-88-99-AA-BB|11-22-33-44-55-66|AA-AA-AA-AA-AA-AA");
    // An adapter counts as in use when it has a hardware address and an IP address other than
    // 0.0.0.0. The fourth one therefore stays although it has no gateway.
    EXPECT_EQ(TCustomPlatform::UsingMacList(adapters), "00-1A-2B-3C-4D-5E|11-22-33-44-55-66");
    EXPECT_EQ(TCustomPlatform::UsingIpList(adapters), "192.168.1.20");
    EXPECT_EQ(TCustomPlatform::MacList({}), "");
}

TEST(PlatformService, MacFormatting)
{
    EXPECT_EQ(TCustomPlatform::FormatMac(QByteArray::fromHex("001a2b3c4d5e")), "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(TCustomPlatform::FormatMac(QByteArray::fromHex("000000000000")), "");
    EXPECT_EQ(TCustomPlatform::FormatMac(QByteArray()), "");
}

TEST(PlatformService, MachineAnswers)
{
    TCustomPlatform &platform = GetCustomPlatform();
    EXPECT_EQ(&platform, &GetCustomPlatform());
    // The outer group is optional, so a machine without adapters, whose list is empty, passes too.
    const QRegularExpression macList("^([0-9A-F]{2}(-[0-9A-F]{2})+(\\|[0-9A-F]{2}(-[0-9A-F]{2})+)*)?$");
    EXPECT_TRUE(macList.match(platform.GetMacAddress()).hasMatch()) << platform.GetMacAddress().toStdString();
    EXPECT_TRUE(macList.match(platform.GetUsingMacAddress()).hasMatch());
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(platform.GetAppVersionStr()).hasMatch());
    EXPECT_FALSE(platform.GetComputerName().isEmpty());
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{16}$").match(platform.GetCPUID()).hasMatch());
#endif
    // The entry put in beforehand shows that the call replaces the list and does not append to it.
    QStringList fonts{"stale"};
    platform.GetSystemFonts(fonts);
    EXPECT_FALSE(fonts.contains("stale"));
    for (int i = 1; i < fonts.size(); ++i)
        EXPECT_NE(fonts[i].compare(fonts[i - 1], Qt::CaseInsensitive), 0);
    EXPECT_THROW(platform.SetWindowTopMost(nullptr), EZvException);
}
