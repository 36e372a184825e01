#pragma once

#include <controls/UDialogForm.h>

#include <QPointer>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class TBackupEntry;
class TBackupManager;

/**
 * The backup browser: the backups of one project (the open one), or of every
 * project with a switcher, newest first; a selected backup shows its pages as
 * thumbnails. Restore asks for a typed "ok" and, for a personal project that is
 * not open, where to write it.
 */
class TFrmProjectHistory : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrmProjectHistory(QWidget *AParent = nullptr);
    ~TFrmProjectHistory() override;

    /** Not owned. Fills the dialog once the manager's list is loaded; a manager of no
     *  project starts loading here. */
    void SetHistoryManager(TBackupManager *AManager);
    /** Set when the backups are those of the open project. */
    void SetIsProjectBackups(bool AValue) { FIsProjectBackups = AValue; }
    /** The entry Restore would use; null while none is usable. */
    TBackupEntry *CurrentEntry() const { return FCurrentProjectHistoryEntry; }
    /** "yyyy-MM-dd hh:mm:ss". */
    static QString FormatTime(const QDateTime &ATime);

    QWidget *Rct_None = nullptr;
    QLabel *Lab_Alert = nullptr;
    QWidget *Lay_Content = nullptr;
    QWidget *Layout4 = nullptr;
    QLabel *Lab_Project = nullptr;
    QComboBox *Cmb_SwitchProject = nullptr;
    QLabel *Txt_Name = nullptr;
    QLabel *Txt_Info = nullptr;
    QListWidget *Lst_HistoryRecord = nullptr;
    QListWidget *Lst_HistoryThumb = nullptr;
    QLabel *Lab_BackupProperites = nullptr;
    QPushButton *Btn_Help = nullptr;
    QPushButton *Btn_Ok = nullptr;
    QPushButton *Btn_Cancel = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;

private:
    void FillData();
    void ShowEmpty();
    void ShowGroup(int AIndex);
    void SelectRecord(int ARow);
    void Btn_OkClick();

    TBackupManager *FHistoryManager = nullptr;
    TBackupEntry *FCurrentProjectHistoryEntry = nullptr;
    bool FIsShow = false;
    bool FIsLoading = false;
    bool FIsProjectBackups = false;
    bool FFilled = false;
};
