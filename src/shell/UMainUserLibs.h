#pragma once

// The window's side of the user's component libraries: the dialogs, messages,
// file choices and progress overlay the library manager asks for, and the
// window's answers to the manager's events (add the selection to a library,
// import pictures into it, place a component found by search or
// double-clicked, drag a component to the page).

#include <assets/UZorvUserLibManager.h>

#include <QObject>
#include <QPointer>

class TFrm_Main;
class TFullScreenAlertWindow;

/**
 * Made with the window (a child of it): installs itself as the manager's widgets
 * and subscribes the window to the manager's events; both are put back when the
 * window goes.
 */
class TMainUserLibs : public QObject, public IUserLibWidgets
{
    Q_OBJECT
public:
    explicit TMainUserLibs(TFrm_Main &AWindow);
    ~TMainUserLibs() override;

    IUserLibDisplay *CreateUserLibPanel(QObject *AParent, TZorvUserLibGroup *AGroup) override;
    bool ShowAddComToLibDialog(QObject *AParent, TZorvUserLibGroup *AGroup, const QString &AProposedName,
                               TAddComToLibChoice &AChoice) override;
    void Toast(const QString &AText) override;
    void Alert(const QString &AText) override;
    QString PickLibraryFile() override;
    QStringList PickPictureFiles() override;
    void ShowProgress(const QString &ATitle, const QString &ADetail) override;
    void CloseProgress() override;

private:
    void SubscribeEvents();
    void UnsubscribeEvents();

    TFrm_Main &FWindow;
    IUserLibWidgets *FOldWidgets = nullptr;
    QPointer<TFullScreenAlertWindow> FProgress;
};
