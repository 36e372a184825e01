/*
 * Builds the program's paths from the application folder and the per-user data folder by joining
 * fixed names onto them. Three stored bases can redirect the temporary, icon and demo folders.
 * Paths are worked out again on each call, so a changed base shows in the next call but not in
 * strings already handed out.
 */
#include "UZorvDataDirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

// Returns a reference to a static created on first use, so the setter and the getters share one
// value whatever the initialisation order.
QString &TempBase()
{
    static QString value;
    return value;
}

QString &IconLibBase()
{
    static QString value;
    return value;
}

QString &DemoBase()
{
    static QString value;
    return value;
}

// An empty base gives the bare name, since adding a slash would point at the file system root.
// "/opt/app" and "dat" give "/opt/app/dat"; "/" and "dat" give "/dat", without a doubled slash.
QString Join(const QString &base, const QString &name)
{
    if (base.isEmpty())
        return name;
    return base.endsWith(QLatin1Char('/')) ? base + name : base + QLatin1Char('/') + name;
}

QString WithoutTrailingSlash(QString path)
{
    path = QDir::cleanPath(path);
    // The size test keeps the root "/" from being cut to an empty path.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

QString GetAppDir()
{
    // Without an application object (tools, early start-up) fall back to the
    // working folder rather than an empty path that would resolve anywhere.
    if (QCoreApplication::instance())
        return WithoutTrailingSlash(QCoreApplication::applicationDirPath());
    return WithoutTrailingSlash(QDir::currentPath());
}

QString GetAppLibsDir() { return Join(GetAppDir(), QStringLiteral("libs")); }

QString GetIconsDir()
{
    // The override stands in for the "libs" folder, so "icons" sits directly beneath it.
    if (!IconLibBase().isEmpty())
        return Join(IconLibBase(), QStringLiteral("icons"));
    return Join(GetAppLibsDir(), QStringLiteral("icons"));
}

QString GetWireframeIconsDir() { return Join(GetIconsDir(), QStringLiteral("wireframe")); }
// The demo override is the complete folder: unlike the icon and temp bases, it gets no name
// appended.
QString GetDemoDir() { return DemoBase().isEmpty() ? Join(GetAppDir(), QStringLiteral("demo")) : DemoBase(); }
QString GetDatDir() { return Join(GetAppDir(), QStringLiteral("dat")); }

QString GetAppDataDir()
{
    const QString overridden = qEnvironmentVariable("ZORVANE_DATA_DIR");
    // A value of blanks counts as unset. Trimming is for this test only; the path itself is used
    // with its spaces.
    if (!overridden.trimmed().isEmpty())
        return WithoutTrailingSlash(overridden);
    // The generic location carries no application name, so the folder name is added below.
    QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    return Join(WithoutTrailingSlash(home), QStringLiteral("Zorvane2"));
}

QString GetUserLibsDir() { return Join(GetAppDataDir(), QStringLiteral("user_libs")); }

QString GetAppTempDir()
{
    if (!TempBase().isEmpty())
        return Join(TempBase(), QStringLiteral("temp"));
    return Join(GetAppDataDir(), QStringLiteral("temp"));
}

QString GetUpdateDir() { return Join(GetAppDataDir(), QStringLiteral("update")); }
QString GetUserDir() { return Join(GetAppDataDir(), QStringLiteral("user")); }
QString GetBackupDir() { return Join(GetAppDataDir(), QStringLiteral("backup")); }
QString GetCacheDir() { return Join(GetAppDataDir(), QStringLiteral("cache")); }
QString GetConfigDir() { return Join(GetAppDataDir(), QStringLiteral("config")); }
QString GetSyncDir() { return Join(GetAppDataDir(), QStringLiteral("sync")); }
QString GetSyncRecordFileName() { return Join(GetSyncDir(), QStringLiteral("syncRecord.xml")); }
QString GetPreviewDir() { return Join(GetAppDataDir(), QStringLiteral("preview")); }
QString GetLanguageDir() { return Join(GetAppDataDir(), QStringLiteral("language")); }

QString GetResourceImagesPath() { return QStringLiteral("Resource/images"); }

void SetTempBaseDir(const QString &Dir)
{
    // An empty argument clears the override, and GetAppTempDir goes back to the user data folder.
    TempBase() = Dir.isEmpty() ? QString() : WithoutTrailingSlash(Dir);
}

void SetIconLibBaseDir(const QString &Dir)
{
    IconLibBase() = Dir.isEmpty() ? QString() : WithoutTrailingSlash(Dir);
}

void SetDemoDir(const QString &Dir)
{
    DemoBase() = Dir.isEmpty() ? QString() : WithoutTrailingSlash(Dir);
}
