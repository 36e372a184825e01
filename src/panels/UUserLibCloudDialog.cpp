#include "UUserLibCloudDialog.h"

#include <foundation/UMessageTable.h>

#include <QLabel>
#include <QVBoxLayout>

QLabel *UserLibPlainLabel(QWidget *AParent, const char *AName)
{
    auto *l = new QLabel(AParent);
    l->setObjectName(QLatin1String(AName));
    l->setTextFormat(Qt::PlainText); // names and e-mails from the service are plain text
    return l;
}

TUserLibCloudDialog::TUserLibCloudDialog(QWidget *AOwner) : TFrm_Dialog(AOwner) {}

void TUserLibCloudDialog::AddVeil(QWidget *ABusyPart)
{
    FBusyPart = ABusyPart;
    Rect_SyncHint = new QWidget(ContentArea());
    Rect_SyncHint->setObjectName(QStringLiteral("Rect_SyncHint"));
    Rect_SyncHint->setAttribute(Qt::WA_StyledBackground);
    Rect_SyncHint->setStyleSheet(QStringLiteral("#Rect_SyncHint { background: rgba(176, 176, 176, 160); }"));
    auto *veil = new QVBoxLayout(Rect_SyncHint);
    Ani_SyncProcess = UserLibPlainLabel(Rect_SyncHint, "Ani_SyncProcess");
    Ani_SyncProcess->setAlignment(Qt::AlignCenter);
    Ani_SyncProcess->setText(MessageTable[msgUserLibSyncHint]);
    veil->addWidget(Ani_SyncProcess);
    Rect_SyncHint->hide();
}

void TUserLibCloudDialog::ShowShade(bool AOn)
{
    if (FBusyPart)
        FBusyPart->setEnabled(!AOn);
    if (!Rect_SyncHint)
        return;
    Rect_SyncHint->setGeometry(ContentArea()->rect());
    Rect_SyncHint->setVisible(AOn);
    if (AOn)
        Rect_SyncHint->raise();
}

void TUserLibCloudDialog::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    DoShow();
}

void TUserLibCloudDialog::resizeEvent(QResizeEvent *AEvent)
{
    TFrm_Dialog::resizeEvent(AEvent);
    if (Rect_SyncHint)
        Rect_SyncHint->setGeometry(ContentArea()->rect());
}
