/*
 * Wraps the HTML options frame in a dialog and submits its settings, together with the share
 * password, through a procedure set by the caller. The values live in FOptionFrame, and the
 * getters and setters for them pass through to it. Submit checks the password, switches to the
 * running state and calls FSubmitProc; the success callback ends the dialog, the failure callback
 * makes it usable again. The project ID and the procedure have to be set before the user presses
 * OK, as Submit reads both.
 */
#include "FormShareOptions.h"

#include "FormUpdateSharePassword.h"
#include "FrameHtmlOptions.h"

#include <controls/UPromptWindows.h>
#include <foundation/UMessageTable.h>

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString LastSharePassword;

namespace {

/** The busy overlay's indicator, one per dialog so that no request's indicator moves it. */
TProgressIndicator &OverlayIndicator(QObject *ADialog)
{
    // The holder is found by object name alone, because its type is local and has no meta-object
    // of its own. No other object below the dialog may carry this name, or the static_cast at the
    // end would treat it as a THolder.
    auto *holder = ADialog->findChild<QObject *>(QStringLiteral("OverlayIndicatorHolder"));
    struct THolder : QObject {
        TProgressIndicator Indicator;
    };
    if (!holder) {
        holder = new THolder;
        // The dialog owns the holder, so the indicator lives until the dialog is destroyed and is
        // reused by later submissions.
        holder->setParent(ADialog);
        holder->setObjectName(QStringLiteral("OverlayIndicatorHolder"));
    }
    return static_cast<THolder *>(holder)->Indicator;
}

} // namespace

TForm_ShareOptions::TForm_ShareOptions(QWidget *AOwner)
    : TServiceRequestDialog(AOwner)
{
    setObjectName(QStringLiteral("Form_ShareOptions"));
    QWidget *content = ContentArea();
    auto *root = new QVBoxLayout(content);
    root->setContentsMargins(20, 20, 20, 20);
    FOptionFrame = new TFrm_HtmlOptions(content);
    root->addWidget(FOptionFrame);
    FOptionFrame->SetIsOnline(true);

    Rect_Indicator = new QWidget(content);
    Rect_Indicator->setObjectName(QStringLiteral("Rect_Indicator"));
    Rect_Indicator->setAttribute(Qt::WA_StyledBackground);
    Rect_Indicator->setStyleSheet(QStringLiteral("#Rect_Indicator { background: rgba(255, 255, 255, 160); }"));
    Rect_Indicator->hide();

    // The OK and Cancel buttons are requested here, so this has to come before OK is rewired
    // below.
    DoCreateInitia(TDialogButtonTypes{BtOk, BtCancel}, TDialogShortKeyTypes{StReturn, StEscape}, false);
    FitToRows();
    // OK submits first; only the service's agreement ends the dialog.
    disconnect(ButtonOK(), &QPushButton::clicked, this, nullptr);
    connect(ButtonOK(), &QPushButton::clicked, this, [this] { Submit(); });
    InitStringResource();
}

void TForm_ShareOptions::InitStringResource()
{
    SetTitle(MessageTable[msgCloudHtmlTitle]);
}

void TForm_ShareOptions::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    FOptionFrame->Edt_Pwd->setFocus();
}

THtmlOptions TForm_ShareOptions::GetHtmlOptions() const
{
    return FOptionFrame->GetHtmlOptions();
}

QString TForm_ShareOptions::GetSharePassword() const
{
    return FOptionFrame->GetSharePassword();
}

void TForm_ShareOptions::SetSharePassword(const QString &AValue)
{
    FOptionFrame->SetSharePassword(AValue);
}

void TForm_ShareOptions::SaveOption()
{
    FOptionFrame->SaveOptions();
}

void TForm_ShareOptions::SetProjectPlatform(TZorvPlatform AValue)
{
    FOptionFrame->SetProjectPlatform(AValue);
    // Changing the platform can change the frame's minimum height, so the size is worked out
    // afterwards.
    FitToRows();
}

void TForm_ShareOptions::FitToRows()
{
    // The platform decides which rows show (the phone's QR code and guide rows); a fixed height
    // cut off the password row, the one thing only this dialog sets.
    SetFormSize(440, 260);
    // The 40 is the layout's top and bottom margin of 20 each. With a frame minimum of 250 and a
    // content height of 230, lack is 60 and the form becomes 320 high. Starting again from 260
    // each time lets the dialog shrink when fewer rows show.
    const int lack = FOptionFrame->minimumHeight() + 40 - ContentArea()->height();
    if (lack > 0)
        SetFormSize(440, 260 + lack);
}

void TForm_ShareOptions::SetProjectManager(TProjectManager *AValue)
{
    FProjectManager = AValue;
    FOptionFrame->SetProjectManager(AValue);
}

void TForm_ShareOptions::ShowRunning(bool AValue)
{
    ButtonOK()->setEnabled(!AValue);
    ButtonCancel()->setEnabled(!AValue);
    if (AValue) {
        // The overlay is in no layout, so it takes the content's current size on each run; raise
        // puts it above the frame, where it covers the input fields.
        Rect_Indicator->setGeometry(ContentArea()->rect());
        Rect_Indicator->raise();
        Rect_Indicator->show();
        OverlayIndicator(this).Show(Rect_Indicator);
    } else {
        OverlayIndicator(this).Hide();
        Rect_Indicator->hide();
    }
}

void TForm_ShareOptions::Submit()
{
    if (IsRunning())
        return;
    // Outer blanks are forgiven and inner ones are not: " ab " is sent as "ab", while "a b" is
    // refused and the dialog stays open.
    const QString password = FOptionFrame->Edt_Pwd->text().trimmed();
    if (!TFormUpdateSharePassword::IsValidSharePassword(password)) {
        TToast::Show(MessageTable[msgCloudSharePasswordFormatError]);
        return;
    }
    // What is sent is what the dialog reports afterwards.
    FOptionFrame->Edt_Pwd->setText(password);
    // Without a procedure the dialog just collects values: it ends with OK and the caller reads
    // them through the getters.
    if (!FSubmitProc) {
        done(mrOk);
        return;
    }
    SetRunning(true);
    // Guards both callbacks against an answer that arrives after the dialog has been destroyed.
    const QPointer<TForm_ShareOptions> self(this);
    FSubmitProc(
        GetHtmlOptions(), FProjectID, password,
        [self] {
            if (!self)
                return;
            self->SetRunning(false);
            self->done(mrOk);
        },
        [self](const QString &AMessage) {
            if (!self)
                return;
            self->SetRunning(false);
            TToast::Show(AMessage.isEmpty() ? MessageTable[msgFailedtoSubmitData] : AMessage);
        });
}
