#pragma once

#include "UCloudTypes.h"

#include <controls/UDialogForm.h>

#include <QDateTime>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

/**
 * The modal dialog in which the user decides and watches a personal cloud sync: it
 * compares the cloud and local data, offers Download, Upload or both, takes a comment
 * for an upload, shows the transfer's progress and ends completed or failed. The
 * engine fills it, gives it the two procedures and drives its looks.
 */
class TFrmSyncAlarmInfo : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrmSyncAlarmInfo(QWidget *AParent = nullptr);

    void SetSyncState(TSyncState AValue);
    void SetSyncType(TSyncType AValue);
    void SetIsNewProject(bool AValue);
    void SetProjectName(const QString &AValue);
    /** The cloud holds another project (another project ID) under this one's name: the
     *  dialog says so, offers renaming, the replacements the sync state allows (Download
     *  in its place with a pull, Upload in its place with a push) and stopping, and none
     *  of them is the default. */
    void SetOtherProject(bool AValue);
    bool IsOtherProject() const { return FOtherProject; }
    TSyncState SyncState() const { return FSyncState; }
    /** With a publish, the upload starts as soon as the dialog shows. */
    bool AutoUpload = false;

    void InitMsg(int ASyncPageCount, int ALocalPageCount, const QDateTime &ALocalTime, const QDateTime &ACloudTime);
    void ChangeProgressValue(int AValue);
    void IsComplete();
    void IsFault(const QString &AText);
    void RestoreSetWhenCancel();
    /** Whether the user chose Download (else Upload, or nothing yet). */
    bool ChoseDownload() const { return FClickBtn && FClickBtn == Btn_Download; }
    bool ChoseUpload() const { return FClickBtn && FClickBtn == Btn_Upload; }
    /** Whether the user chose to rename the project (the dialog ended without a transfer). */
    bool ChoseRename() const { return FChoseRename; }

    std::function<void(const QString &AComment)> OnUploadProc;
    std::function<void()> OnDownloadProc;

    QLabel *Txt_SyncMsg = nullptr;
    QLabel *Txt_CloudInfo = nullptr;
    QLabel *Txt_LocalInfo = nullptr;
    QLabel *Txt_ProjectName = nullptr;
    QLabel *Lab_CheckDetail = nullptr;
    QLabel *Img_Warning = nullptr;
    QLabel *Img_Download = nullptr;
    QLabel *Img_Upload = nullptr;
    QWidget *Lay_Details = nullptr;
    QWidget *Lay_Buttons = nullptr;
    QPushButton *Btn_Download = nullptr;
    QPushButton *Btn_Upload = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    QPushButton *Btn_Rename = nullptr;
    QProgressBar *Pb_UploadOrDownload = nullptr;
    QPlainTextEdit *Memo_Comment = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void reject() override;

private:
    void Apply();
    void LayoutButtons();
    void StartUpload(bool AOnShow);
    void StartDownload();
    void LockForTransfer();
    QString DetailText(bool ACloud, const QDateTime &ATime, int APages) const;
    void ButtonClicked(QPushButton *AButton);

    QPushButton *FClickBtn = nullptr;
    TSyncState FSyncState = SyNone;
    TSyncType FSyncType = StNormal;
    bool FIsNewProject = false;
    bool FOtherProject = false;
    bool FChoseRename = false;
    bool FDetailsShown = false;
    bool FCompleted = false;
    int FLocalPageCount = 0;
    int FSyncPageCount = 0;
    QString FProjectName;
    int FMessageHeight = 240;
    int FFormHeight = 530;
};
