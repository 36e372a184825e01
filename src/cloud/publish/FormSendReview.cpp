/*
 * Composes a review notification and sends it to a list of mail addresses. The caller names a
 * personal or a team project before exec; the first show composes the message from it and requests
 * suggested addresses, which arrive through a callback. DoSend filters the edited addresses and
 * hands them to the sync manager with the message. FSending and the address memo together decide
 * whether the send button is enabled. Success closes the dialog with mrOk, while failure leaves it
 * open for another try.
 */
#include "FormSendReview.h"

#include "UTeamSync.h"

#include <controls/UPromptWindows.h>
#include <foundation/HalvikValidate.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

TFormSendReview::TFormSendReview(QWidget *AParent)
    : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FormSendReview"));
    QWidget *content = ContentArea();
    auto *root = new QVBoxLayout(content);
    root->setContentsMargins(20, 12, 20, 14);
    root->setSpacing(6);
    Lab_Msg = new QLabel(content);
    Lab_Msg->setObjectName(QStringLiteral("Lab_Msg"));
    Memo_Msg = new QPlainTextEdit(content);
    Memo_Msg->setObjectName(QStringLiteral("Memo_Msg"));
    Lab_Email = new QLabel(content);
    Lab_Email->setObjectName(QStringLiteral("Lab_Email"));
    Lab_Email->setWordWrap(true);
    Memo_Email = new QPlainTextEdit(content);
    Memo_Email->setObjectName(QStringLiteral("Memo_Email"));
    auto *buttons = new QHBoxLayout;
    Btn_Send = new QPushButton(content);
    Btn_Send->setObjectName(QStringLiteral("Btn_Send"));
    Btn_Cancel = new QPushButton(content);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    for (QPushButton *b : {Btn_Send, Btn_Cancel}) {
        // Enter is handled in keyReleaseEvent, so no button may claim it as an automatic default.
        b->setAutoDefault(false);
        b->setFixedSize(90, 30);
    }
    buttons->addStretch(1);
    buttons->addWidget(Btn_Send);
    buttons->addWidget(Btn_Cancel);
    root->addWidget(Lab_Msg);
    root->addWidget(Memo_Msg, 1);
    root->addSpacing(6);
    root->addWidget(Lab_Email);
    root->addWidget(Memo_Email, 1);
    root->addSpacing(6);
    root->addLayout(buttons);

    connect(Memo_Email, &QPlainTextEdit::textChanged, this, [this] { UpdateSendButton(); });
    connect(Btn_Send, &QPushButton::clicked, this, [this] { DoSend(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    SetFormSize(530, 450);
    // Only Escape is passed as a shortcut key, because Enter depends on where the focus is.
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, true);
    InitStringResource();
    // The address memo is still empty here, so the button starts disabled until addresses arrive
    // or are typed.
    UpdateSendButton();
}

void TFormSendReview::InitStringResource()
{
    // A null Btn_Send means the widgets are not built yet, so there is nothing to caption.
    if (!Btn_Send)
        return;
    SetTitle(MessageTable[msgEnterpriseProjectNotifyReview]);
    Lab_Msg->setText(MessageTable[msgEnterpriseReviewContent]);
    Lab_Email->setText(MessageTable[msgEnterpriseNotifyEmails]);
    Btn_Send->setText(MessageTable[msgEnterpriseReviewSend]);
    Btn_Cancel->setText(MessageTable[msgCancel]);
}

// Keeps a copy and drops any team record, so the last setter called decides the kind of project.
void TFormSendReview::SetPersonalProjectInfo(const TCloudProjectInfo &Value)
{
    FPersonalProjectInfo = Value;
    FTeamProjectInfo = nullptr;
    FProjectType = ptPersonalProject;
}

// Keeps the pointer without copying or owning the record; the caller must keep it alive while the
// dialog runs.
void TFormSendReview::SetTeamProjectInfo(TProjectInfo *Value)
{
    FTeamProjectInfo = Value;
    FProjectType = ptTeamProject;
}

// A team project without a record yields an empty ID.
QString TFormSendReview::ProjectID() const
{
    if (FProjectType == ptTeamProject)
        return FTeamProjectInfo ? FTeamProjectInfo->ID : QString();
    return FPersonalProjectInfo.ID;
}

// Puts the title first, then a blank line and the address. The password follows on a line of its
// own only if there is one. For a team project without a record the name and address are filled in
// as empty text.
QString TFormSendReview::ComposeMessage() const
{
    QString name, address, password;
    if (FProjectType == ptTeamProject) {
        if (FTeamProjectInfo) {
            name = FTeamProjectInfo->Title;
            address = FTeamProjectInfo->ShareURL();
            password = FTeamProjectInfo->Password();
        }
    } else {
        name = FPersonalProjectInfo.Name;
        address = FPersonalProjectInfo.URL;
        password = FPersonalProjectInfo.Password;
    }
    QString text = FormatMsg(msgEnterpriseReviewTitle, {name}) + QStringLiteral("\n\n") +
                   FormatMsg(msgEnterpriseReviewURL, {address});
    if (!password.isEmpty())
        text += QLatin1Char('\n') + FormatMsg(msgEnterpriseReviewPassword, {password});
    return text;
}

// Expects one address per line and joins the accepted ones with commas: valid lines A and B around
// a blank one give "A,B". Rejected lines are dropped without a message, duplicates stay, and with
// no valid line the result is empty.
QString TFormSendReview::CollectEmails(const QString &AText)
{
    QStringList emails;
    for (const QString &line : AText.split(QLatin1Char('\n'))) {
        const QString email = line.trimmed();
        if (IsValidEmail(email))
            emails << email;
    }
    return emails.join(QLatin1Char(','));
}

void TFormSendReview::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // Later shows skip the filling, so text the user has edited survives hiding and showing the
    // dialog again.
    if (FShown)
        return;
    FShown = true;
    Memo_Msg->setPlainText(ComposeMessage());
    InitDefaultEmail();
}

// A team project suggests its own contributors, a personal one the recently added contributors.
// Mind the callback order: the first request takes failure before success, the second takes
// success before failure.
void TFormSendReview::InitDefaultEmail()
{
    const auto fail = [](const QString &AMessage) { TToast::Show(AMessage); };
    const auto success = [this](const QList<TEnterpriseMemberInfo> *AList) { ShowEmails(AList); };
    if (FProjectType == ptTeamProject) {
        if (FTeamProjectInfo)
            Enterprise::TSyncManager().GetContributorsInfo(this, FTeamProjectInfo->ID, fail, success);
    } else {
        Enterprise::TSyncManager().GetRecentAddContributorsInfo(this, success, fail);
    }
}

// A null list is treated like an empty one and clears the memo.
void TFormSendReview::ShowEmails(const QList<TEnterpriseMemberInfo> *AList)
{
    QStringList emails;
    if (AList)
        for (const TEnterpriseMemberInfo &member : *AList)
            emails << member.FEmail;
    // The list replaces whatever was typed while it came.
    Memo_Email->setPlainText(emails.join(QLatin1Char('\n')));
    Memo_Email->setFocus();
    // Leaves the cursor behind the last address, ready for more to be typed.
    Memo_Email->moveCursor(QTextCursor::End);
    UpdateSendButton();
}

// Any text that is not blank enables the button; whether the lines are valid addresses is only
// checked by CollectEmails on sending.
void TFormSendReview::UpdateSendButton()
{
    Btn_Send->setEnabled(!FSending && !Memo_Email->toPlainText().trimmed().isEmpty());
}

void TFormSendReview::keyReleaseEvent(QKeyEvent *AEvent)
{
    // In either memo Enter breaks the line; elsewhere it sends.
    const bool enter = AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter;
    // A held key sends nothing, since repeats are ignored. The test of the button also covers a
    // blank address memo and a notice still under way.
    if (enter && !AEvent->isAutoRepeat() && !Memo_Msg->hasFocus() && !Memo_Email->hasFocus() &&
        Btn_Send->isEnabled()) {
        AEvent->accept();
        DoSend();
        return;
    }
    TFrm_Dialog::keyReleaseEvent(AEvent);
}

void TFormSendReview::DoSend()
{
    if (FSending)
        return;
    const QString emails = CollectEmails(Memo_Email->toPlainText());
    // One notice per press: the button waits for the answer.
    FSending = true;
    Btn_Send->setEnabled(false);
    Enterprise::TSyncManager().NotifyReview(
        this, ProjectID(),
        [this](const QString &AMessage) {
            // Must be cleared before UpdateSendButton, which keeps the button disabled while the
            // flag is set.
            FSending = false;
            UpdateSendButton();
            TAlert::Ok(AMessage);
        },
        [this](const QJsonObject &) {
            FSending = false;
            TAlert::Ok(MessageTable[msgEnterpriseReviewNodifySuccess]);
            done(mrOk);
        },
        emails, Memo_Msg->toPlainText());
}
