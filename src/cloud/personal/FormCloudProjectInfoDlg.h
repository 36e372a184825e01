#pragma once

#include "UCloudProjectNet.h"

#include <controls/UDialogForm.h>

#include <QFrame>
#include <QListWidgetItem>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;

/** One revision row: number, date, comment, and the download button of the selected row. */
class TFrame_CloudProjectInfoRender : public QFrame
{
    Q_OBJECT
public:
    explicit TFrame_CloudProjectInfoRender(QWidget *AParent = nullptr);
    void SetProjectInfo(const CloudRevisions::TCloudProjectInfo &AInfo);
    const CloudRevisions::TCloudProjectInfo &ProjectInfo() const { return FProjectInfo; }
    void SetIsSelected(bool AValue);

    QLabel *Lab_Version = nullptr;
    QLabel *Lab_Synctime = nullptr;
    QLabel *Lab_Comments = nullptr;
    QToolButton *Btn_Download = nullptr;
    std::function<void()> FOnDownLoad;

private:
    CloudRevisions::TCloudProjectInfo FProjectInfo;
    bool FIsSelected = false;
};

/**
 * "Revision history": the revisions of one cloud project, newest first; the selected
 * row downloads its revision into a project file, which the caller opens.
 */
class TFrm_CloudProjectInfoDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    /** A row of the list, holding its frame. */
    class TItemRender : public QListWidgetItem
    {
    public:
        TItemRender(QListWidget *AList, const CloudRevisions::TCloudProjectInfo &AInfo);
        TFrame_CloudProjectInfoRender *FRender = nullptr;
        CloudRevisions::TCloudProjectInfo FProjectInfo;
        std::function<void(const CloudRevisions::TCloudProjectInfo &)> FOnDownloadProc;
        bool FIsSelected = false;
    };

    TFrm_CloudProjectInfoDlg(QWidget *AParent, TCloudProjectNet &ANet);
    ~TFrm_CloudProjectInfoDlg() override;

    void SetProjectID(const QString &AValue) { FProjectID = AValue; }
    void SetProjectName(const QString &AValue);
    void SetIsDemo(bool AValue) { FIsDemo = AValue; }
    /** The file the chosen revision went to. */
    QString ProjectFileName() const { return FProjectFileName; }
    bool IsBusy() const { return FBusy; }
    int RowCount() const;
    TFrame_CloudProjectInfoRender *Row(int AIndex) const;
    /** Fetches the revisions again (showing does it). */
    void LoadList();

    /** The save dialog; empty: the platform's. */
    std::function<QString(QWidget *AParent, const QString &AProposedName)> AskSaveFileName;

    QLabel *Lab_ProjectName = nullptr;
    QLabel *Lab_Version = nullptr;
    QLabel *Lab_SyncTime = nullptr;
    QLabel *Lab_Comments = nullptr;
    QListWidget *Lst_ProjectInfo = nullptr;
    QLabel *Lab_NoVersion = nullptr;
    QWidget *Rect_Shade = nullptr;
    QProgressBar *Ani_Process = nullptr;
    QWidget *Lay_Process = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QLabel *Lbl_Progress = nullptr;
    QPushButton *Btn_Cancel = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void SetBusy(bool AValue);
    void ShowRevisions(const QList<CloudRevisions::TCloudProjectInfo> &AList, const TNetCallBackInfo &AInfo);
    void SelectionChanged();
    void Download(const CloudRevisions::TCloudProjectInfo &AInfo);
    void DownloadFinished(const TNetCallBackInfo &AInfo);
    void Progress(int AValue);
    QString SelectSaveFile();

    TCloudProjectNet &FNet;
    QString FProjectID;
    QString FProjectName;
    QString FProjectFileName;
    bool FIsDemo = false;
    bool FBusy = false;
    bool FLoaded = false;
    bool FRetry = false;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
