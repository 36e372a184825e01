#pragma once

#include "UCloudProtocol.h"

#include <controls/UDialogForm.h>

#include <QList>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

/**
 * "My cloud projects": the signed-in user's cloud projects in a table, each with its
 * download and delete buttons. The dialog talks to nobody itself: the sync engine
 * gives it the procedures that fetch the list, download and delete a project.
 */
class TFrm_CloudList : public TFrm_Dialog
{
    Q_OBJECT
public:
    using TListSuccess = std::function<void(const QList<TCloudProjectInfo> &)>;
    using TListFailure = std::function<void(const QString &AMessage)>;

    explicit TFrm_CloudList(QWidget *AParent = nullptr);
    ~TFrm_CloudList() override;

    /** Fetches the list: success with the projects, failure with the service's message
     *  (empty when none came). Called on show and on a click on the failure message. */
    std::function<void(TListSuccess, TListFailure)> OnCreateComplete;
    std::function<void(const QString &AID, const QString &AName, bool AOpenAfter)> OnStartDownload;
    /** Deletes the project from the cloud; success with its ID. */
    std::function<void(const QString &AName, const QString &AID, std::function<void(const QString &)> ASuccess,
                       std::function<void()> AFailure)>
        OnRemoveFromCloud;

    /** 0 to 100; the bar and its label show only in between. */
    void Progress(int AValue);
    /** While running the list cannot close and takes no input. */
    void SetIsRuning(bool AValue);
    bool IsRuning() const { return FIsRuning; }
    void SetProgressBarVisible(bool AValue);
    void LoadList();

    int ProjectCount() const;
    TCloudProjectInfo Project(int ARow) const;
    /** The row's download and delete buttons. */
    QToolButton *DownloadButton(int ARow) const;
    QToolButton *DeleteButton(int ARow) const;

    QTreeWidget *List = nullptr;
    QLabel *Lab_Message = nullptr;
    QProgressBar *Pb_Download = nullptr;
    QLabel *Lab_Progress = nullptr;
    QPushButton *Btn_Close = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void ShowProjects(const QList<TCloudProjectInfo> &AProjects);
    void ShowFailure(const QString &AMessage);
    void ShowMessage(const QString &AText, bool AClickable);
    void AddRow(const TCloudProjectInfo &AProject);
    void Download(const TCloudProjectInfo &AProject);
    void Remove(const TCloudProjectInfo &AProject);
    int RowOf(const QString &AID) const;

    QList<TCloudProjectInfo> FProjects;
    bool FIsRuning = false;
    bool FLoaded = false;
    bool FMessageClickable = false;
    /** Answers that arrive after the dialog is gone are dropped. */
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
