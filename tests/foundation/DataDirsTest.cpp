/*
 * Checks how the folder getters build their paths from the environment, the program's folder and
 * two settable bases. ZORVANE_DATA_DIR names the data folder outright; without it the folder is
 * Zorvane2 below XDG_DATA_HOME. SetTempBaseDir and SetIconLibBaseDir move the temp and icon
 * folders until they are given an empty string. Both bases are global, so the tests that change
 * the icon base put the earlier one back.
 */
#include <foundation/UZorvDataDirs.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Sets an environment variable for one scope.
class ScopedEnv
{
public:
    // A null value unsets the variable, while an empty but not null one sets it to empty. The old
    // state is read in the initialisers, before the body changes it.
    ScopedEnv(const char *name, const QByteArray &value) : FName(name), FHad(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char *FName;
    // Tells a variable that was set but empty from one that was not set, which decides between
    // putting back and unsetting.
    bool FHad;
    QByteArray FOld;
};

} // namespace

TEST(DataDirs, DataFolderLayout)
{
    QTemporaryDir dir;
    // The value ends in a slash and the expected paths do not, so the getter has to drop it:
    // "/data/" gives "/data", not "/data//temp".
    ScopedEnv env("ZORVANE_DATA_DIR", (dir.path() + QStringLiteral("/data/")).toUtf8());
    const QString d = dir.path() + QStringLiteral("/data");
    const struct { std::function<QString()> get; QString expected; } cases[] = {
        {GetAppDataDir, d},
        {GetUserLibsDir, d + "/user_libs"},
        {GetAppTempDir, d + "/temp"},
        {GetUpdateDir, d + "/update"},
        {GetUserDir, d + "/user"},
        {GetBackupDir, d + "/backup"},
        {GetCacheDir, d + "/cache"},
        {GetConfigDir, d + "/config"},
        {GetSyncDir, d + "/sync"},
        {GetSyncRecordFileName, d + "/sync/syncRecord.xml"},
        {GetPreviewDir, d + "/preview"},
        {GetLanguageDir, d + "/language"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.get(), c.expected);
    // Computing paths never creates anything.
    EXPECT_FALSE(QDir(d).exists());
}

TEST(DataDirs, ProgramFolderLayout)
{
    const QString app = QCoreApplication::applicationDirPath();
    // The suites point the icons at the build's libraries; the program's own layout without that.
    const QString iconBase = QFileInfo(GetIconsDir()).path();
    SetIconLibBaseDir(QString());
    EXPECT_EQ(GetAppDir(), app);
    EXPECT_EQ(GetAppLibsDir(), app + "/libs");
    EXPECT_EQ(GetIconsDir(), app + "/libs/icons");
    EXPECT_EQ(GetWireframeIconsDir(), app + "/libs/icons/wireframe");
    // Reached even when a check above fails, because EXPECT does not leave the test as ASSERT
    // would.
    SetIconLibBaseDir(iconBase);
    EXPECT_EQ(GetDemoDir(), app + "/demo");
    EXPECT_EQ(GetDatDir(), app + "/dat");
    EXPECT_EQ(GetResourceImagesPath(), QStringLiteral("Resource/images"));
}

TEST(DataDirs, WithoutOverrideUsesXdgDataHome)
{
    QTemporaryDir dir;
    // The null value unsets the override for this scope; one set outside the test would win over
    // XDG_DATA_HOME.
    ScopedEnv data("ZORVANE_DATA_DIR", QByteArray());
    ScopedEnv xdg("XDG_DATA_HOME", dir.path().toUtf8());
    EXPECT_EQ(GetAppDataDir(), dir.path() + QStringLiteral("/Zorvane2"));
    EXPECT_EQ(GetBackupDir(), dir.path() + QStringLiteral("/Zorvane2/backup"));
    EXPECT_FALSE(QDir(dir.path() + QStringLiteral("/Zorvane2")).exists());
}

TEST(DataDirs, ViewerBasesOverrideTempAndIcons)
{
    // The base has no getter here, so it is taken as the parent of the icon folder:
    // "/tmp/iconlib/icons" gives "/tmp/iconlib".
    const QString iconBase = QFileInfo(GetIconsDir()).path();
    SetTempBaseDir(QStringLiteral("/tmp/viewer/"));
    SetIconLibBaseDir(QStringLiteral("/tmp/iconlib"));
    EXPECT_EQ(GetAppTempDir(), QStringLiteral("/tmp/viewer/temp"));
    EXPECT_EQ(GetIconsDir(), QStringLiteral("/tmp/iconlib/icons"));
    EXPECT_EQ(GetWireframeIconsDir(), QStringLiteral("/tmp/iconlib/icons/wireframe"));
    SetTempBaseDir(QString());
    SetIconLibBaseDir(QString());
    EXPECT_EQ(GetAppTempDir(), GetAppDataDir() + QStringLiteral("/temp"));
    EXPECT_EQ(GetIconsDir(), GetAppDir() + QStringLiteral("/libs/icons"));
    SetIconLibBaseDir(iconBase);
}
