#pragma once

#include <controls/UDialogForm.h>

#include <QStringList>

#include <QDateTime>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QListWidgetItem;
class TBackupManager;
class TProjectManager;
class TVaskCheckBox;
class TVasklabel;

/**
 * Lists the projects that have backups (the open one left out) and deletes
 * every backup of the checked ones. Projects whose newest backup is 30 days
 * old or more come checked. A file that cannot be deleted is kept and listed,
 * the rest goes, and the failures are told once.
 */
class TFrmCleanBackup : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrmCleanBackup(QWidget *AParent = nullptr);
    ~TFrmCleanBackup() override;

    /** Not owned; its project's group is not offered. */
    void SetProjectManager(TProjectManager *AManager) { FProjectManager = AManager; }
    /** Runs the deletion of the checked projects (the Clean button). */
    void CleanChecked();
    /** Where the dialog reads "today" when it ticks old projects (default: the system clock). */
    void SetClock(std::function<QDateTime()> AClock) { FClock = std::move(AClock); }
    /** True once the list has been filled. */
    bool IsFilled() const { return FFilled; }

    TVaskCheckBox *Chk_SelectAll = nullptr;
    QListWidget *Lst_Projects = nullptr;
    QLabel *Lab_Alert = nullptr;
    QWidget *Layout_Prompt = nullptr;
    QLabel *Lab_Prompt = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent *AEvent) override;

private:
    void FillData();

    std::unique_ptr<TBackupManager> FHistoryManager;
    TProjectManager *FProjectManager = nullptr;
    std::function<QDateTime()> FClock;
    bool FFilled = false;
    bool FStarted = false;
};

/** The size prompt: the backups passed the limit; Yes offers the clean-up. */
class TFrmCheckAlert : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrmCheckAlert(QWidget *AParent = nullptr);

    QLabel *Lab_Content = nullptr;
    QPushButton *Btn_Yes = nullptr;
    QPushButton *Btn_No = nullptr;
    TVaskCheckBox *Chk_NoAlert = nullptr;
    QLabel *Image_Help = nullptr;
    TVasklabel *Lab_MoreClean = nullptr;

protected:
    void InitStringResource() override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
};
