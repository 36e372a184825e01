/*
 * Keeps a dialog open while its request runs: SetRunning changes the flag, the permission to close
 * and the subclass's busy display together, and Escape and reject obey the flag.
 */
#include "UServiceRequestDialog.h"

#include <QKeyEvent>

TServiceRequestDialog::TServiceRequestDialog(QWidget *AParent) : TFrm_Dialog(AParent) {}

void TServiceRequestDialog::SetRunning(bool AValue)
{
    FRunning = AValue;
    SetFormCanClose(!AValue);
    ShowRunning(AValue);
}

void TServiceRequestDialog::keyPressEvent(QKeyEvent *AEvent)
{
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

void TServiceRequestDialog::reject()
{
    if (!FRunning)
        TFrm_Dialog::reject();
}
