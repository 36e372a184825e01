#pragma once

#include <QString>

/**
 * Every folder and fixed path of the program, so that all parts agree on the
 * layout on disk. Two roots: the program folder (read-only data installed
 * beside the executable) and the per-user data folder (everything we write).
 *
 * None of these functions creates anything: callers create what they write
 * into. Paths use "/" and never end with one.
 *
 * The per-user data folder is "$XDG_DATA_HOME/Zorvane2"; the environment
 * variable ZORVANE_DATA_DIR, when set, replaces it as a whole (tests and
 * portable installs rely on that).
 */

QString GetAppDir();
QString GetAppLibsDir();
QString GetIconsDir();
QString GetWireframeIconsDir();
QString GetDemoDir();
QString GetDatDir();

QString GetAppDataDir();
QString GetUserLibsDir();
QString GetAppTempDir();
QString GetUpdateDir();
QString GetUserDir();
QString GetBackupDir();
QString GetCacheDir();
QString GetConfigDir();
QString GetSyncDir();
QString GetSyncRecordFileName();
QString GetPreviewDir();
QString GetLanguageDir();

/** Prefix of image names inside the program's resources, not a disk path. */
QString GetResourceImagesPath();

/** Overridable bases used when the program runs as an exported viewer whose
 *  temporary files and icon libraries live elsewhere; empty means unset. */
void SetTempBaseDir(const QString &Dir);
void SetIconLibBaseDir(const QString &Dir);
/** Another folder in place of the program folder's "demo" (the test suites name the
 *  one the build wrote); empty means unset. */
void SetDemoDir(const QString &Dir);
