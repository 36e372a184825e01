#pragma once

// The modal dialog of a team sync: the description of an upload, the conflicts the
// team check found, and the choice between the user's version and the others'.

#include "UTeamSyncDialogHost.h"

#include <controls/UDialogForm.h>
#include <document/UEnterpriseTypes.h>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class TVaskListBox;
class TVaskRadioButton;
class TVasklabel;

/**
 * Shown in state ssPush (first upload: description only) or ssSync (after a check:
 * description, and the conflict area when the check found conflicts). The caller reads
 * the modal result (mrOk or mrCancel), GetSyncComments and IsUseMine.
 *
 * Choosing a side of a conflict overrides someone's work, so it is confirmed by typing
 * "mine" or "theirs"; a cancelled or wrong entry leaves the dialog open as it was.
 */
class TFrm_EnterpriseSyncDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    /** The height of the box's content without and with the conflict area. */
    static constexpr int PlainHeight = 425;
    static constexpr int ConflictHeight = 675;
    static constexpr int MaxCommentLength = 100;

    explicit TFrm_EnterpriseSyncDlg(QWidget *AParent = nullptr);

    /** Raises "FormEnterpriseSyncDlg state missed" for a value outside the
     *  enumeration; the state is stored first. */
    void SetSyncState(TEnterpriseSyncState AState);
    TEnterpriseSyncState SyncState() const { return FSyncState; }
    void SetSyncCheckInfo(const TSyncCheckInfo &AInfo);
    const TSyncCheckInfo &SyncCheckInfo() const { return FSyncCheckInfo; }
    void SetProjectName(const QString &AName);
    QString ProjectName() const { return FProjectName; }
    /** The description without leading and trailing blanks and control characters. */
    QString GetSyncComments() const;
    bool IsUseMine() const;
    bool HasConflict() const { return FSyncCheckInfo.PageHasConflict() || FSyncCheckInfo.MasterHasConflict(); }
    /** The height of the box's content (what PlainHeight and ConflictHeight measure). */
    int ClientHeight() const;

    QWidget *Lay_Background = nullptr;
    QWidget *Lay_Conflict = nullptr;
    QLabel *Img_Upload = nullptr;
    QFrame *Rect_Top = nullptr;
    QWidget *Lay_Comments = nullptr;
    QFrame *Rect_Bottom = nullptr;
    QWidget *Lay_Button = nullptr;
    QLabel *Txt_Conflict = nullptr;
    TVaskListBox *Lst_Conflict = nullptr;
    TVaskRadioButton *Radio_Mine = nullptr;
    QWidget *Lay_Bottom = nullptr;
    TVaskRadioButton *Radio_Theris = nullptr;
    QPlainTextEdit *Memo_Comments = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    QPushButton *Btn_Sync = nullptr;
    QLabel *Txt_Comments = nullptr;
    QLabel *Txt_SolveConflict = nullptr;
    QWidget *Lay_Top = nullptr;
    QLabel *Txt_Sync = nullptr;
    QLabel *Txt_Project = nullptr;
    QWidget *Lay_Preview = nullptr;
    TVasklabel *Lab_Preview = nullptr;

protected:
    void InitStringResource() override;

private:
    void BuildHeader(QVBoxLayout *ABack);
    void BuildComments(QVBoxLayout *ABack);
    void BuildConflicts(QVBoxLayout *ABack);
    void BuildButtons(QVBoxLayout *ABack);
    void ShowConflictArea(bool AVisible);
    void FillConflictList();
    void Btn_SyncClick();
    void Lab_PreviewClick();
    void Memo_CommentsChangeTracking();

    TEnterpriseSyncState FSyncState = ssSync;
    TSyncCheckInfo FSyncCheckInfo;
    QString FProjectName;
};

/** The team sync workflow's dialog (a TShowTeamSyncDialog): shows TFrm_EnterpriseSyncDlg
 *  modally over AParent in AState with ACheck and ATitle and tells what the user chose. */
TTeamSyncDialogAnswer ExecEnterpriseSyncDlg(QWidget *AParent, TEnterpriseSyncState AState,
                                            const TSyncCheckInfo &ACheck, const QString &ATitle);
