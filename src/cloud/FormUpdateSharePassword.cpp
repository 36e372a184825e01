/*
 * Changes the share password held by a TProjectInfo record. SetProjectInfo loads the record,
 * Btn_OkClick checks the entry and passes it to ChangeSharePassword, and only a successful answer
 * writes it to the record and closes the dialog. SetRunning blocks a second request and closing
 * until either answer has come.
 */
#include "FormUpdateSharePassword.h"

#include "UTeamSync.h"

#include <controls/UPromptWindows.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TFormUpdateSharePassword::TFormUpdateSharePassword(QWidget *AParent)
    : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FormUpdateSharePassword"));
    QWidget *content = ContentArea();
    auto *root = new QVBoxLayout(content);
    root->setContentsMargins(40, 30, 40, 20);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(18);
    Lab_Name = new QLabel(content);
    Lab_Name->setObjectName(QStringLiteral("Lab_Name"));
    Lab_ProjectTitle = new QLabel(content);
    Lab_ProjectTitle->setObjectName(QStringLiteral("Lab_ProjectTitle"));
    Lab_ProjectTitle->setTextFormat(Qt::PlainText);
    Lab_Pwd = new QLabel(content);
    Lab_Pwd->setObjectName(QStringLiteral("Lab_Pwd"));
    Edt_Pwd = new QLineEdit(content);
    Edt_Pwd->setObjectName(QStringLiteral("Edt_Pwd"));
    // The same limit is tested in IsValidSharePassword, so field and check must go on sharing this
    // constant.
    Edt_Pwd->setMaxLength(MaxPasswordLength);
    Edt_Pwd->setFixedHeight(30);
    grid->addWidget(Lab_Name, 0, 0, Qt::AlignRight);
    grid->addWidget(Lab_ProjectTitle, 0, 1);
    grid->addWidget(Lab_Pwd, 1, 0, Qt::AlignRight);
    grid->addWidget(Edt_Pwd, 1, 1);
    grid->setColumnStretch(1, 1);
    Btn_Ok = new QPushButton(content);
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    Btn_Ok->setAutoDefault(false);
    Btn_Ok->setFixedSize(100, 32);
    root->addLayout(grid);
    root->addStretch(1);
    root->addWidget(Btn_Ok, 0, Qt::AlignHCenter);
    connect(Btn_Ok, &QPushButton::clicked, this, [this] { Btn_OkClick(); });

    SetFormSize(500, 300);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, true);
    InitStringResource();
}

void TFormUpdateSharePassword::InitStringResource()
{
    // The button is made last, so its presence means that the labels exist as well.
    if (!Btn_Ok)
        return;
    SetTitle(MessageTable[msgCloudSharePasswordProtect]);
    Lab_Name->setText(MessageTable[msgCloudShareProjectName]);
    Lab_Pwd->setText(MessageTable[msgPassword]);
    Btn_Ok->setText(MessageTable[msgOK]);
}

// A null record empties both fields, and Btn_OkClick then does nothing.
void TFormUpdateSharePassword::SetProjectInfo(TProjectInfo *Value)
{
    FProjectInfo = Value;
    Edt_Pwd->setText(Value ? Value->Password() : QString());
    Lab_ProjectTitle->setText(Value ? Value->Title : QString());
    Edt_Pwd->setFocus();
    Edt_Pwd->selectAll();
}

// Blanks are refused anywhere, at the ends too, since the text is not stripped first: "ab " fails.
// An empty text is valid, and so is one of exactly MaxPasswordLength characters.
bool TFormUpdateSharePassword::IsValidSharePassword(const QString &AText)
{
    return AText.size() <= MaxPasswordLength &&
           std::none_of(AText.cbegin(), AText.cend(), [](QChar c) { return c.isSpace(); });
}

void TFormUpdateSharePassword::SetRunning(bool AValue)
{
    FRunning = AValue;
    Btn_Ok->setEnabled(!AValue);
    SetFormCanClose(!AValue);
}

void TFormUpdateSharePassword::Btn_OkClick()
{
    if (FRunning || !FProjectInfo)
        return;
    const QString text = Edt_Pwd->text();
    if (!IsValidSharePassword(text)) {
        // Nothing has been sent or locked yet, so the user can correct the entry at once.
        TPromptMessage::Show(Edt_Pwd, MessageTable[msgEnterpriseSharePasswordError]);
        return;
    }
    SetRunning(true);
    // The record may be deleted while the request runs; this pointer then turns null and the
    // success step skips the update.
    const QPointer<TProjectInfo> project = FProjectInfo;
    Enterprise::TSyncManager().ChangeSharePassword(
        this, FProjectInfo,
        [this](const QString &AMessage) {
            // Unlocks before the alert, so the dialog can be used again with the entry still in
            // place.
            SetRunning(false);
            TAlert::Ok(AMessage);
        },
        [this, project, text] {
            // The form was marked as not closable during the request, so this has to come before
            // done.
            SetRunning(false);
            // The record's change event redraws the list row that shows it.
            if (project)
                project->SetPassword(text.trimmed());
            done(mrOk);
        },
        text);
}

void TFormUpdateSharePassword::keyPressEvent(QKeyEvent *AEvent)
{
    // Escape is swallowed while a request runs; otherwise the base class gets it.
    if (AEvent->key() == Qt::Key_Escape && FRunning) {
        AEvent->accept();
        return;
    }
    // The base class sees Enter first, then the entry is submitted. A repeated Enter during a
    // request is stopped by FRunning in Btn_OkClick.
    TFrm_Dialog::keyPressEvent(AEvent);
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)
        Btn_OkClick();
}

void TFormUpdateSharePassword::reject()
{
    if (!FRunning)
        TFrm_Dialog::reject();
}
