#pragma once

#include <cloud/personal/UCloudProtocol.h>
#include <cloud/team/UTeamRecords.h>

#include <controls/UDialogForm.h>
#include <foundation/UZorvEnums.h>

#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QPushButton;

/**
 * Asks people to review a published prototype: a ready-made message with the
 * prototype's name, address and password, and the recipients, one e-mail a line,
 * filled with the team project's members or, for a personal project, the accounts
 * the user recently added to team projects. Both can be edited before sending.
 */
class TFormSendReview : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFormSendReview(QWidget *AParent = nullptr);

    /** Copied; the dialog speaks for a personal cloud project. */
    void SetPersonalProjectInfo(const TCloudProjectInfo &Value);
    /** Not owned; the dialog speaks for a team project. */
    void SetTeamProjectInfo(TProjectInfo *Value);

    /** The message for the project: name, address and, when there is one, password. */
    QString ComposeMessage() const;
    /** The recipients' lines that are e-mail addresses, trimmed, joined by ",". */
    static QString CollectEmails(const QString &AText);

    QLabel *Lab_Msg = nullptr;
    QPlainTextEdit *Memo_Msg = nullptr;
    QLabel *Lab_Email = nullptr;
    QPlainTextEdit *Memo_Email = nullptr;
    QPushButton *Btn_Send = nullptr;
    QPushButton *Btn_Cancel = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent *AEvent) override;
    void keyReleaseEvent(QKeyEvent *AEvent) override;

private:
    void InitDefaultEmail();
    void ShowEmails(const QList<TEnterpriseMemberInfo> *AList);
    void UpdateSendButton();
    void DoSend();
    QString ProjectID() const;

    TZorvProjectType FProjectType = ptPersonalProject;
    TCloudProjectInfo FPersonalProjectInfo;
    QPointer<TProjectInfo> FTeamProjectInfo;
    bool FShown = false;
    bool FSending = false;
};
