/*
 * Asks for a new project name and closes with OK only when the trimmed name is non-empty and
 * passes IsValidFileName. Every text change runs Validate, which sets the OK button and shows or
 * hides the warning. The button, the edit's Enter signal and the key handler all end in TryAccept,
 * which validates again and treats the button's enabled state as the verdict.
 */
#include "FormProjectRenameDlg.h"

#include <controls/UEntryLimits.h>
#include <controls/UPromptWindows.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Strips characters with codes up to 32 from both ends and keeps inner ones. For two spaces, "a b"
// and a tab, b stops at 2 and e at 5, giving "a b". For blanks only, b reaches e and the result is
// empty.
QString TrimBlanks(const QString &AText)
{
    int b = 0, e = int(AText.size());
    while (b < e && AText.at(b).unicode() <= 32)
        ++b;
    while (e > b && AText.at(e - 1).unicode() <= 32)
        --e;
    return AText.mid(b, e - b);
}
} // namespace

TFrm_ProjectRenameDlg::TFrm_ProjectRenameDlg(QWidget *AOwner) : TFrm_Dialog(AOwner)
{
    SetFormSize(500, 200);
    DoCreateInitia(TDialogButtonTypes{BtOk, BtCancel}, TDialogShortKeyTypes{StEscape}, false);
    disconnect(ButtonOK(), nullptr, this, nullptr);
    connect(ButtonOK(), &QPushButton::clicked, this, [this] { TryAccept(); });
    auto *lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(30, 20, 30, 10);
    FHint = new QLabel(ContentArea());
    FHint->setObjectName(QStringLiteral("Txt_InputHint"));
    FHint->setTextFormat(Qt::PlainText);
    FEdit = new QLineEdit(ContentArea());
    FEdit->setObjectName(QStringLiteral("Edt_ProjectTitle"));
    LimitTextLength(FEdit, MaxNameLength);
    lay->addWidget(FHint);
    lay->addWidget(FEdit);
    lay->addStretch(1);
    connect(FEdit, &QLineEdit::textChanged, this, [this] { Validate(); });
    connect(FEdit, &QLineEdit::returnPressed, this, [this] { TryAccept(); });
    // Fills in the texts that an earlier call during setup skipped because the label did not exist
    // yet.
    InitStringResource();
    Validate();
}

void TFrm_ProjectRenameDlg::InitStringResource()
{
    TFrm_Dialog::InitStringResource();
    if (!FHint) // the base asks while it sets up, before the controls exist
        return;
    SetTitle(MessageTable[msgEnterpriseProjectTreeProjectRename]);
    FHint->setText(MessageTable[msgEnterpriseProjectTreePleaseInputNewProjectName]);
    ButtonOK()->setText(MessageTable[msgOK]);
    ButtonCancel()->setText(MessageTable[msgCancel]);
}

QString TFrm_ProjectRenameDlg::ProjectTilte() const
{
    return TrimBlanks(FEdit->text());
}

// Setting a different text emits textChanged and so runs Validate; setting the same text emits
// nothing and leaves the button as it was.
void TFrm_ProjectRenameDlg::SetProjectTilte(const QString &AValue)
{
    FEdit->setText(AValue);
    FEdit->setFocus();
}

void TFrm_ProjectRenameDlg::Validate()
{
    const QString name = ProjectTilte();
    // Emptiness is tested separately, so a blank name keeps OK disabled whatever IsValidFileName
    // answers; the else branch can only disable it further.
    ButtonOK()->setEnabled(!name.isEmpty());
    if (IsValidFileName(name, true)) {
        if (TPromptMessage::Current())
            TPromptMessage::Hide();
    } else {
        ButtonOK()->setEnabled(false);
        TPromptMessage::Show(FEdit, MessageTable[msgEnterpriseProjectTreeRenameInvalid], 0xFFFACF4Eu, 0xFF725603u);
    }
}

void TFrm_ProjectRenameDlg::TryAccept()
{
    Validate();
    if (ButtonOK()->isEnabled()) {
        // Takes down a prompt still showing, so that it does not outlast the dialog.
        if (TPromptMessage::Current())
            TPromptMessage::Hide();
        done(mrOk);
    }
}

// Handles both Return and the keypad's Enter, since only Escape was requested as a shortcut in the
// constructor. Returning early keeps these keys from the base handler, which still gets all
// others.
void TFrm_ProjectRenameDlg::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        TryAccept();
        event->accept();
        return;
    }
    TFrm_Dialog::keyReleaseEvent(event);
}
