#pragma once

#include "UCloudProjectNet.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class TFrm_CloudProjectInfoDlg;

/** Tells the window that a revision was downloaded to open. */
class TZorvCloudProjectEvent
{
public:
    /** The window's open routine; empty when no window listens. */
    std::function<void(const QString &AFileName)> FOpenDownloadProject;
    void DispatchOpenDownloadProjectEvent(const QString &AFileName);
};

/** The revision history of personal cloud projects: one dialog at a time. */
class TZorvCloudProjectManager
{
public:
    TZorvCloudProjectManager();
    ~TZorvCloudProjectManager();

    /** Shows the history of the project modally (owned by AMainForm); nothing while it
     *  shows. A downloaded revision goes to AOpenProc, or without one to the event. */
    void ShowCloudProjectInfo(bool AIsDemo, const QString &AProjectID,
                              std::function<void(const QString &AFileName)> AOpenProc, const QString &AProjectName,
                              QWidget *AMainForm = nullptr);
    TZorvCloudProjectEvent &Event() { return *FEvent; }
    TCloudProjectNet &Net() { return *FNetManager; }
    /** The dialog while it shows. */
    TFrm_CloudProjectInfoDlg *Dialog() const;

    /** The save dialog (parent, proposed file name); empty: the platform's. */
    std::function<QString(QWidget *AParent, const QString &AProposedName)> AskSaveFileName;

private:
    bool FIsShowProjectManagerDlg = false;
    std::unique_ptr<TCloudProjectNet> FNetManager;
    std::unique_ptr<TZorvCloudProjectEvent> FEvent;
    bool FIsOpenAfterDownload = false;
    QPointer<TFrm_CloudProjectInfoDlg> FDialog;
};

/** The manager, made on first use. */
TZorvCloudProjectManager &ZorvCloudProjectManager();
