/*
 * Asks for a cloud project's share password and sends it to the service. SetProject fills the
 * fields, Submit cleans and checks the entry, and RequestSetSharePassword carries it out.
 * SetRunning holds the dialog between request and answer, so that it is neither sent twice nor
 * closed. Success keeps the new password in FProject and closes with mrOk; failure shows an alert
 * and leaves the entry for another try.
 */
#include "FormSetPassword.h"

#include "UCloudManager.h"

#include <controls/UPromptWindows.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

/** The entry without blanks and control characters at its ends. */
QString Stripped(const QString &AText)
{
    // Control characters such as U+0001 are not spaces to Qt, so they need the second test. Tab,
    // space, "ab", space, U+0001 has 6 characters; from stops at 2 and to at 4, which leaves "ab".
    const auto strip = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    qsizetype from = 0, to = AText.size();
    while (from < to && strip(AText.at(from)))
        ++from;
    // For an entry of blanks alone, from has already reached the end, so this loop does not run
    // and the result is empty.
    while (to > from && strip(AText.at(to - 1)))
        --to;
    return AText.mid(from, to - from);
}

} // namespace

TFormSetSharePassword::TFormSetSharePassword(QWidget *AParent)
    : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FormSetSharePassword"));
    QWidget *content = ContentArea();
    auto *root = new QVBoxLayout(content);
    root->setContentsMargins(40, 30, 40, 20);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(18);
    Lab_Name = new QLabel(content);
    Lab_Name->setObjectName(QStringLiteral("Lab_Name"));
    Txt_Name = new QLabel(content);
    Txt_Name->setObjectName(QStringLiteral("Txt_Name"));
    // Plain text keeps a project name that contains tags from being rendered as markup.
    Txt_Name->setTextFormat(Qt::PlainText);
    Lab_Password = new QLabel(content);
    Lab_Password->setObjectName(QStringLiteral("Lab_Password"));
    Edt_Password = new QLineEdit(content);
    Edt_Password->setObjectName(QStringLiteral("Edt_Password"));
    Edt_Password->setMaxLength(50);
    Edt_Password->setFixedHeight(30);
    grid->addWidget(Lab_Name, 0, 0, Qt::AlignRight);
    grid->addWidget(Txt_Name, 0, 1);
    grid->addWidget(Lab_Password, 1, 0, Qt::AlignRight);
    grid->addWidget(Edt_Password, 1, 1);
    grid->setColumnStretch(1, 1);
    Btn_Setting = new QPushButton(content);
    Btn_Setting->setObjectName(QStringLiteral("Btn_Setting"));
    Btn_Setting->setAutoDefault(false);
    Btn_Setting->setFixedSize(100, 32);
    root->addLayout(grid);
    root->addStretch(1);
    root->addWidget(Btn_Setting, 0, Qt::AlignHCenter);
    connect(Btn_Setting, &QPushButton::clicked, this, [this] { Submit(); });

    SetFormSize(500, 300);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StReturn, StEscape}, true);
    InitStringResource();
}

void TFormSetSharePassword::InitStringResource()
{
    // Btn_Setting is created after both labels, so once it exists they can be filled too.
    if (!Btn_Setting)
        return;
    SetTitle(MessageTable[msgCloudSharePasswordProtect]);
    Lab_Name->setText(MessageTable[msgCloudShareProjectName]);
    Lab_Password->setText(MessageTable[msgCloudSharePassword]);
    Btn_Setting->setText(MessageTable[msgOK]);
}

void TFormSetSharePassword::SetProject(const TCloudProjectInfo &AProject)
{
    FProject = AProject;
    Txt_Name->setText(AProject.Name);
    Edt_Password->setText(AProject.Password);
}

void TFormSetSharePassword::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    Edt_Password->setFocus();
    Edt_Password->selectAll();
}

void TFormSetSharePassword::SetRunning(bool AValue)
{
    FRunning = AValue;
    Btn_Setting->setEnabled(!AValue);
    SetFormCanClose(!AValue);
}

void TFormSetSharePassword::Submit()
{
    if (FRunning)
        return;
    const QString password = Stripped(Edt_Password->text());
    // The ends are already stripped, so this catches blanks inside: "my pass" is refused. An empty
    // entry passes and is sent as an empty password.
    if (std::any_of(password.cbegin(), password.cend(), [](QChar c) { return c.isSpace(); })) {
        TToast::Show(MessageTable[msgCloudSharePasswordFormatError]);
        return;
    }
    SetRunning(true);
    // The pointer turns null if the dialog is destroyed before the answer, and both callbacks then
    // do nothing.
    const QPointer<TFormSetSharePassword> self(this);
    RequestSetSharePassword(
        this, FProject.ID, password,
        [self, password](const QString &) {
            if (!self)
                return;
            // The lock is lifted before done, because SetRunning(true) had marked the form as not
            // closable.
            self->SetRunning(false);
            self->FProject.Password = password;
            self->done(mrOk);
        },
        [self](const QString &AMessage) {
            if (!self)
                return;
            self->SetRunning(false);
            // An empty message stands for a lost connection, among other cases, and gets the
            // general text.
            TAlert::Ok(AMessage.isEmpty() ? MessageTable[msgCloudSharePasswordSetFault] : AMessage);
        });
}

void TFormSetSharePassword::keyPressEvent(QKeyEvent *AEvent)
{
    // Enter submits here and does not reach the base class, which was also given StReturn.
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        AEvent->accept();
        Submit();
        return;
    }
    if (AEvent->key() == Qt::Key_Escape && FRunning) {
        AEvent->accept();
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

// Keeps the dialog open on any rejection while a request is pending.
void TFormSetSharePassword::reject()
{
    if (!FRunning)
        TFrm_Dialog::reject();
}
