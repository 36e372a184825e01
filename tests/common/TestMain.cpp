#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace zvtest {
void InstallStateGuard();
}

int main(int argc, char **argv)
{
    // Test discovery runs this binary during the build, often without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Every test run gets a data folder of its own so nothing touches the user's settings.
    // A child a test starts (a death test, a process it kills) inherits its parent's and
    // makes none, so a child that never returns from main leaves no folder behind.
    std::optional<QTemporaryDir> dataDir;
    if (!qEnvironmentVariableIsSet("ZORVANE_DATA_DIR")) {
        dataDir.emplace();
        if (dataDir->isValid())
            qputenv("ZORVANE_DATA_DIR", dataDir->path().toUtf8());
    }

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZorvaneTests"));
    QCoreApplication::setApplicationName(QStringLiteral("ZorvaneTests"));
    ::testing::InitGoogleTest(&argc, argv);
    zvtest::InstallStateGuard();
    return RUN_ALL_TESTS();
}
