#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace zvtest {
void InstallStateGuard();
}

int main(int argc, char **argv)
{
    // Test discovery runs this binary during the build, often without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Every test run gets a data folder of its own so nothing touches the user's settings.
    QTemporaryDir dataDir;
    if (!qEnvironmentVariableIsSet("ZORVANE_DATA_DIR") && dataDir.isValid())
        qputenv("ZORVANE_DATA_DIR", dataDir.path().toUtf8());

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZorvaneTests"));
    QCoreApplication::setApplicationName(QStringLiteral("ZorvaneTests"));
    ::testing::InitGoogleTest(&argc, argv);
    zvtest::InstallStateGuard();
    return RUN_ALL_TESTS();
}
