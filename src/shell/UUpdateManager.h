// What the update check's reply says: the offered version, its installer and the
// release notes of every newer version.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TFileDownloader;
class TFrm_Main;
class TFrame_MinorVersionUpdate;
class TUpdateForm;

/** One release newer than the running program. */
class TVersionEntity
{
public:
    QString Version;
    QDateTime UpdateTime;
    /** The release notes, without leading and trailing blanks and control characters. */
    QString UpdateRecord;
    QJsonObject AsJSONObject() const;
};

/** The parsed reply of one update check. */
class TUpdateEntity
{
public:
    QString Version;
    QString Message;
    QString DownloadURL;
    bool IsAutoUpdate = false;
    QString DownloadWebURL;
    /** 1 to 5: how strongly the service recommends the update. */
    int Stars = 1;
    QString MD5;
    std::vector<std::unique_ptr<TVersionEntity>> VersionList;

    /** Empties the list and the texts; Stars, MD5 and IsAutoUpdate keep their values. */
    void Clear();
    /** Fills the entity from a reply object ("message" and "value"). */
    void ParseWebSource(const QJsonObject &AReply);
    QJsonObject AsJSONObject() const;
};

/** The name an installer is saved under in the update folder: the last segment of the
 *  address's path when it is a plain file name, else a fixed name; a minor installer
 *  gets the prefix "zh_". Never a path outside the folder. */
QString UpdateInstallerFileName(const QString &ADownloadURL, bool AIsMinor);

/** The program version the update check reports and compares with. */
inline constexpr const char *UpdateProgramVersion = "3.1.2";

/**
 * Asks the web service for a newer program, downloads its installer into the
 * update folder (silently for a minor update, through the update dialog for a
 * major one) and hands a checked installer to the window, which closes and
 * starts it. An installer is handed over only when it came from an https
 * address or one under the service's address, its MD5 digest equals the one
 * the reply announced and the user agreed.
 */
class TUpdateManager : public QObject
{
    Q_OBJECT
public:
    using TSuccessProc = std::function<void(TUpdateEntity &)>;
    using TFailProc = std::function<void(const QString &)>;

    /** AMainForm: where the notice slides in and over which the dialogs open. */
    explicit TUpdateManager(QWidget *AMainForm = nullptr);
    ~TUpdateManager() override;

    /** Called with the path of an installer to run now. */
    std::function<void(const QString &)> OnInstallNotify;
    /** False: every check request is ignored. */
    bool Enable = true;

    /** One check; IsLunchCheck: the automatic one after start-up. */
    void CheckUpdate(bool IsLunchCheck);
    /** The automatic check, once, Delay milliseconds from now. */
    void CheckUpdateForDelay(int Delay);
    void CheckUpdateRequest(QObject *AOwner, TSuccessProc ASuccessProc, TFailProc AFailProc);
    void DoDownloadMinorVersionUpdateFile();
    void DoMajorVersionUpdate();
    void ShowMinorVersionUpdateFrame();
    /** The notice's "Update now". */
    void DoImmediateUpdate(QObject *ASender);

    TUpdateEntity &UpdateEntity() { return FUpdateEntity; }
    TFileDownloader *Downloader() const;
    TFrame_MinorVersionUpdate *MinorFrame() const;
    TUpdateForm *MajorForm() const;
    QString MinorVersionFilename() const { return FMinorVersionFilename; }
    QWidget *MainForm() const;

    /** https, or an address under the web service's API base. */
    static bool IsTrustedInstallerURL(const QString &AURL);
    /** The file lies in the update folder and its digest equals the reply's. */
    bool IsVerifiedInstaller(const QString &APath) const;

private:
    /** Hands a checked installer to the window (made executable first). */
    void Install(const QString &APath, const QString &AURL, const QString &ADigest);

    QPointer<QWidget> FMainForm;
    TUpdateEntity FUpdateEntity;
    QPointer<TFileDownloader> FDownloader;
    QString FMinorVersionFilename;
    /** Where the minor installer came from and the digest announced for it. */
    QString FMinorURL, FMinorDigest;
    QPointer<TFrame_MinorVersionUpdate> FFrmMinorVersionUpate;
    QPointer<TUpdateForm> FFrmMajorVersionUpdate;
};

/** Makes the window's update manager (a child of the window) and connects the check on
 *  demand (`Act_CheckForUpdate`); the window's install handler receives its installers. */
TUpdateManager *InstallMainUpdateManager(TFrm_Main &AWindow);
/** The update manager of a window (the start's automatic check asks it), or null. */
TUpdateManager *MainUpdateManager(const QWidget &AWindow);
