/*
 * Edits the share password of one personal cloud project and has the service confirm it.
 * SetProject copies the project in and fills the fields; Submit strips and checks the entry, marks
 * the dialog as running and sends the request. One of two callbacks then clears the running state:
 * success stores the password in FProject and ends with mrOk, failure shows a message and leaves
 * the entry for another try.
 */
#include "FormSetPassword.h"

#include "FormUpdateSharePassword.h"
#include "UCloudManager.h"

#include <controls/UPromptWindows.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>


namespace {

/** The entry without blanks and control characters at its ends. */
QString Stripped(const QString &AText)
{
    // Control characters are tested separately because isSpace does not cover them all, a NUL for
    // instance, and trimmed() would leave those in place.
    const auto strip = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    qsizetype from = 0, to = AText.size();
    while (from < to && strip(AText.at(from)))
        ++from;
    // The bound on from makes an entry of blanks only come out empty. For " a b" plus a tab, from
    // stops at 1 and to at 4, giving "a b"; the inner blank stays for IsValidSharePassword to
    // refuse.
    while (to > from && strip(AText.at(to - 1)))
        --to;
    return AText.mid(from, to - from);
}

} // namespace

TFormSetSharePassword::TFormSetSharePassword(QWidget *AParent)
    : TServiceRequestDialog(AParent)
{
    setObjectName(QStringLiteral("FormSetSharePassword"));
    const TSharePasswordRows rows = BuildSharePasswordRows(ContentArea(), "Txt_Name", "Lab_Password", "Edt_Password", "Btn_Setting");
    Lab_Name = rows.NameLabel;
    Txt_Name = rows.Name;
    Lab_Password = rows.PasswordLabel;
    Edt_Password = rows.Password;
    Btn_Setting = rows.Ok;
    connect(Btn_Setting, &QPushButton::clicked, this, [this] { Submit(); });

    SetFormSize(500, 300);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StReturn, StEscape}, true);
    InitStringResource();
}

void TFormSetSharePassword::InitStringResource()
{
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
    // With the old password selected, typing replaces it at once.
    Edt_Password->selectAll();
}

void TFormSetSharePassword::ShowRunning(bool AValue)
{
    Btn_Setting->setEnabled(!AValue);
}

void TFormSetSharePassword::Submit()
{
    // ShowRunning disables only the button, so a call that arrives another way must be stopped
    // here or a second request would overlap the first.
    if (IsRunning())
        return;
    const QString password = Stripped(Edt_Password->text());
    if (!TFormUpdateSharePassword::IsValidSharePassword(password)) {
        TToast::Show(MessageTable[msgCloudSharePasswordFormatError]);
        return;
    }
    SetRunning(true);
    // The answer comes later, when the dialog may already be destroyed; the QPointer is then null
    // and both callbacks return without touching it.
    const QPointer<TFormSetSharePassword> self(this);
    RequestSetSharePassword(
        this, FProject.ID, password,
        [self, password](const QString &) {
            if (!self)
                return;
            self->SetRunning(false);
            self->FProject.Password = password;
            self->done(mrOk);
        },
        [self](const QString &AMessage) {
            if (!self)
                return;
            self->SetRunning(false);
            TAlert::Ok(AMessage.isEmpty() ? MessageTable[msgCloudSharePasswordSetFault] : AMessage);
        });
}
