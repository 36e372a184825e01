// The two screens of the software update: the update dialog with the release notes
// and the installer's download, and the notice that slides in when a silently
// downloaded installer is ready.
#pragma once

#include <controls/UDialogForm.h>

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class TFileDownloader;
class TUpdateEntity;
class TUpdateManager;
class TVaskCheckBox;
class TVasklabel;

/** The release notes of every newer version as the screens list them; AGapAfterDate:
 *  an empty line between the date and the notes. */
QString UpdateReleaseNotesText(const TUpdateEntity &AEntity, bool AGapAfterDate);

class TUpdateForm : public TFrm_Dialog
{
    Q_OBJECT
public:
    TUpdateForm(TUpdateManager *AUpdateManager, TUpdateEntity *AUpdateEntity, QWidget *AParent = nullptr);
    ~TUpdateForm() override;

    QWidget *Lay_UpdateInfo = nullptr;
    QLabel *Lbl_Version = nullptr;
    QPlainTextEdit *Mem_Content = nullptr;
    TVaskCheckBox *chk_AutoUpdate = nullptr;
    QPushButton *Btn_SkipThisVersion = nullptr;
    QPushButton *Btn_GotoHomePage = nullptr;
    QPushButton *btn_UpdateNow = nullptr;
    QWidget *Lay_Download = nullptr;
    QLabel *Lbl_downloading = nullptr;
    QProgressBar *Prg_Downlading = nullptr;
    QPushButton *Btn_cancel = nullptr;

    /** The downloaded installer (set once the download succeeded). */
    QString SavePath() const { return FSavePath; }
    bool DownloadSuccess() const { return FDownloadSuccess; }
    TFileDownloader *Downloader() const;
    bool IsDownloading() const;
    void SwitchView(bool ADownload);
    /** The downloader's progress report (a whole-number percentage). */
    void DownloadProgress(int APercent);

    /** Every way of closing but a finished download asks first while the download runs. */
    void done(int r) override;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent *e) override;

private:
    void FillReleaseNotes();
    void chk_AutoUpdateChange();
    void Btn_SkipThisVersionClick();
    void Btn_GotoHomePageClick();
    void btn_UpdateNowClick();
    void btn_CancelClick();
    void DownloadComplete(const QString &APath);
    void DownloadFailed();
    /** Asks whether to stop the running download; true when it was stopped. */
    bool AskCancelDownload();

    TUpdateManager *FUpdateManager;
    TUpdateEntity *FUpdateEntity;
    QPointer<TFileDownloader> FDownloader;
    QString FSavePath;
    bool FDownloadSuccess = false;
};

/** The dark notice at the bottom right of the main window. */
class TFrame_MinorVersionUpdate : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_MinorVersionUpdate(QWidget *AOwner);

    QWidget *Rect_back = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Lab_Info = nullptr;
    QLabel *Lab_recommand = nullptr;
    TVasklabel *Lab_IgnoreThis = nullptr;
    TVasklabel *Lab_ViewNotes = nullptr;
    QWidget *Rect_UpdateButton = nullptr;
    QLabel *Lab_Update = nullptr;
    QPlainTextEdit *Mem_Notes = nullptr;
    QTimer *Timer_FormAni = nullptr;
    QTimer *Timer_NotesAni = nullptr;

    std::function<void(QObject *)> OnImmediateUpdate;

    void SetUpdateEntity(TUpdateEntity *AUpdateEntity);
    /** Places the notice just below the main window's bottom edge and slides it in. */
    void AniShow();
    /** Frees the notice a moment later, so a click handler of it can finish. */
    void Close();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void InitTexts();
    void Lab_ViewNotesClick();
    void Lab_IgnoreThisClick();
    void SlideStep(QTimer *ATimer, int AStep);
    void KeepInsideMainForm();

    TUpdateEntity *FUpdateEntity = nullptr;
};
