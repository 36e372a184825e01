/*
 * Changes the share password of a team project, and supplies the row layout and the password rule
 * that the personal project's password dialog uses too. SetProjectInfo attaches the record and
 * shows its values; Submit checks the text and passes it to the sync manager. The record is
 * updated only in the success callback, so a refused change leaves it as it was and the dialog
 * open.
 */
#include "FormUpdateSharePassword.h"

#include "UTeamSync.h"

#include <controls/UPromptWindows.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// Installs a layout on AContent, which must not have one yet, and makes AContent the parent of all
// the widgets. Captions and the click handler are left to the caller.
TSharePasswordRows BuildSharePasswordRows(QWidget *AContent, const char *AName, const char *APasswordLabel,
                                          const char *APassword, const char *AOk)
{
    TSharePasswordRows rows;
    auto *root = new QVBoxLayout(AContent);
    root->setContentsMargins(40, 30, 40, 20);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(18);
    rows.NameLabel = new QLabel(AContent);
    rows.NameLabel->setObjectName(QStringLiteral("Lab_Name"));
    rows.Name = new QLabel(AContent);
    rows.Name->setObjectName(QLatin1String(AName));
    // A project name is free text; as plain text, a name such as "<b>x</b>" shows as typed instead
    // of being rendered as markup.
    rows.Name->setTextFormat(Qt::PlainText);
    rows.PasswordLabel = new QLabel(AContent);
    rows.PasswordLabel->setObjectName(QLatin1String(APasswordLabel));
    rows.Password = new QLineEdit(AContent);
    rows.Password->setObjectName(QLatin1String(APassword));
    // The field itself cuts longer input, including text set by code, to the length
    // IsValidSharePassword accepts.
    rows.Password->setMaxLength(TFormUpdateSharePassword::MaxPasswordLength);
    rows.Password->setFixedHeight(30);
    grid->addWidget(rows.NameLabel, 0, 0, Qt::AlignRight);
    grid->addWidget(rows.Name, 0, 1);
    grid->addWidget(rows.PasswordLabel, 1, 0, Qt::AlignRight);
    grid->addWidget(rows.Password, 1, 1);
    grid->setColumnStretch(1, 1);
    rows.Ok = new QPushButton(AContent);
    rows.Ok->setObjectName(QLatin1String(AOk));
    // Keeps Return in the password field from clicking the button as a dialog's automatic default.
    rows.Ok->setAutoDefault(false);
    rows.Ok->setFixedSize(100, 32);
    root->addLayout(grid);
    root->addStretch(1);
    root->addWidget(rows.Ok, 0, Qt::AlignHCenter);
    return rows;
}

TFormUpdateSharePassword::TFormUpdateSharePassword(QWidget *AParent)
    : TServiceRequestDialog(AParent)
{
    setObjectName(QStringLiteral("FormUpdateSharePassword"));
    const TSharePasswordRows rows = BuildSharePasswordRows(ContentArea(), "Lab_ProjectTitle", "Lab_Pwd", "Edt_Pwd", "Btn_Ok");
    Lab_Name = rows.NameLabel;
    Lab_ProjectTitle = rows.Name;
    Lab_Pwd = rows.PasswordLabel;
    Edt_Pwd = rows.Password;
    Btn_Ok = rows.Ok;
    connect(Btn_Ok, &QPushButton::clicked, this, [this] { Submit(); });

    SetFormSize(500, 300);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, true);
    InitStringResource();
}

void TFormUpdateSharePassword::InitStringResource()
{
    if (!Btn_Ok)
        return;
    SetTitle(MessageTable[msgCloudSharePasswordProtect]);
    Lab_Name->setText(MessageTable[msgCloudShareProjectName]);
    Lab_Pwd->setText(MessageTable[msgPassword]);
    Btn_Ok->setText(MessageTable[msgOK]);
}

void TFormUpdateSharePassword::SetProjectInfo(TProjectInfo *Value)
{
    // A null record empties both fields, and Submit then does nothing. The pointer also turns null
    // by itself if the record is destroyed while the dialog is open.
    FProjectInfo = Value;
    Edt_Pwd->setText(Value ? Value->Password() : QString());
    Lab_ProjectTitle->setText(Value ? Value->Title : QString());
    Edt_Pwd->setFocus();
    Edt_Pwd->selectAll();
}

bool TFormUpdateSharePassword::IsValidSharePassword(const QString &AText)
{
    // An empty text passes, as none_of is true for an empty range. The size counts UTF-16 units,
    // so a character outside the basic plane, such as an emoji, counts as two.
    return AText.size() <= MaxPasswordLength &&
           std::none_of(AText.cbegin(), AText.cend(), [](QChar c) { return c.isSpace(); });
}

void TFormUpdateSharePassword::ShowRunning(bool AValue)
{
    Btn_Ok->setEnabled(!AValue);
}

void TFormUpdateSharePassword::Submit()
{
    if (IsRunning() || !FProjectInfo)
        return;
    // The text is checked as typed, without trimming, so " abc" is refused here, unlike in the
    // personal project's dialog.
    const QString text = Edt_Pwd->text();
    if (!IsValidSharePassword(text)) {
        TPromptMessage::Show(Edt_Pwd, MessageTable[msgEnterpriseSharePasswordError]);
        return;
    }
    SetRunning(true);
    // A separate guarded copy ties the answer to the record the request was made for, even if the
    // record is deleted meanwhile or SetProjectInfo switches the dialog to another one.
    const QPointer<TProjectInfo> project = FProjectInfo;
    // The failure callback comes first and the success callback second, the reverse of
    // RequestSetSharePassword; the new password is the last argument.
    Enterprise::TSyncManager().ChangeSharePassword(
        this, FProjectInfo,
        [this](const QString &AMessage) {
            SetRunning(false);
            TAlert::Ok(AMessage);
        },
        [this, project, text] {
            SetRunning(false);
            // The record's change event redraws the list row that shows it.
            if (project)
                project->SetPassword(text.trimmed());
            // The service has accepted the change, so the dialog ends with OK even when the record
            // no longer exists.
            done(mrOk);
        },
        text);
}
