#pragma once

// The process-wide entry to the team project screens and the facts about the open
// team project those screens need.

#include "UTeamSync.h"

#include <QString>

#include <functional>

class QObject;
class QWidget;
class TProjectManager;

/**
 * One per process, made by Instance on first use and freed at exit; constructing a
 * second raises "TTeamManager is singleton". Main thread only.
 *
 * The dialogs live above this unit and register themselves through the Set...Dialog
 * hooks; an unregistered dialog shows nothing.
 */
class TTeamManager
{
public:
    /** Shows the team project list modally and returns when it closed; the dialog calls
     *  AOnOpen with the file of a project the user chose to open (at most once). */
    using TListDialogProc = std::function<void(const std::function<void(const QString &AFileName)> &AOnOpen)>;
    /** Shows the contributors dialog of AProject modally with AOwner as owner and
     *  parent (the main window) and returns when it closed. AManager may be nil. */
    using TContributorsDialogProc =
        std::function<void(QWidget *AOwner, TProjectInfo *AProject, TProjectManager *AManager)>;

    TTeamManager();
    ~TTeamManager();
    TTeamManager(const TTeamManager &) = delete;
    TTeamManager &operator=(const TTeamManager &) = delete;

    static TTeamManager &Instance();

    /** The sync ID of the open team project (empty when none) and its file; the main
     *  window sets and clears them. */
    QString OpenProjectID;
    QString OpenProjectFileName;

    /** Shows the list; afterwards, when a project was chosen and ADownloadSuccess is
     *  set, calls it with the project's file. */
    void ShowTeamProjectList(const std::function<void(const QString &AFileName)> &ADownloadSuccess);
    /** With AIsShowDlg the contributors dialog. Without: when AProjectManager holds a
     *  document, asks for AProjectInfo's members (bound to AOwner) and on success replaces
     *  the document's member list with them in reply order; a failure changes nothing. */
    void EnterpriseContributors(QWidget *AOwner, TProjectInfo *AProjectInfo, TProjectManager *AProjectManager,
                                bool AIsShowDlg);
    void LoadProjectInfoList(QObject *AOwner, Enterprise::TProjectListProc ASuccess, Enterprise::TStrProc AFail);

    /** Registration of the dialogs; each returns the previous one so a test can restore it. */
    TListDialogProc SetListDialog(TListDialogProc AProc);
    TContributorsDialogProc SetContributorsDialog(TContributorsDialogProc AProc);

private:
    TListDialogProc FListDialog;
    TContributorsDialogProc FContributorsDialog;
};
