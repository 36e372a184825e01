// What the window's commands ask of their neighbours that this program reaches
// through interfaces: exporting, printing, the phone preview, cloud sync and
// team projects. The default answers "nothing runs" and tells the user that a
// command is not available yet; the libraries that do the work put their own in
// place, tests a recording one.
#pragma once

#include <QString>

class TFrm_Main;

class IMainCommandServices
{
public:
    virtual ~IMainCommandServices() = default;
    /** A team project's sync is running (preview waits for it). */
    virtual bool IsTeamSyncRunning() const { return false; }
    /** The personal cloud sync is running. */
    virtual bool IsPersonalSyncRunning() const { return false; }
    /** Runs the command of that action name ("Act_ExportHtml", "Act_EnterpriseSync", ...).
     *  Without a library that does the work the user is told the feature is not there yet. */
    virtual void Run(TFrm_Main &AWindow, const QString &AActionName);
    /** Stops the phone preview served on the local network: a preview in the window takes its place. */
    virtual void StopMobilePreview() {}
    /** The project's modified state changed: the phone preview offers to copy it again. */
    virtual void RefreshMobilePreview() {}
    /** Empties the page snapshot cache: its pictures carry the device frame's old colours. */
    virtual void ClearPageSnapshots() {}
    /** A web page in the default browser. */
    virtual void OpenUrl(const QString &AUrl);
    /** The user library's add dialog for the selection, with the name it proposes. */
    virtual void AddComToUserLib(TFrm_Main &AWindow, const QString &AProposedName);
};

/** Replaces the services (null: the default); returns the previous replacement. */
IMainCommandServices *SetMainCommandServices(IMainCommandServices *AServices);
IMainCommandServices &MainCommandServices();
