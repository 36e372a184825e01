#pragma once

#include <cloud/personal/UCloudProtocol.h>
#include "UServiceRequestDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

/**
 * The share password of a published cloud project. Blanks around the entry are removed,
 * an inner blank is refused, an empty entry removes the password. The dialog ends with
 * OK only when the service agreed; FProject then holds the new password.
 */
class TFormSetSharePassword : public TServiceRequestDialog
{
    Q_OBJECT
public:
    explicit TFormSetSharePassword(QWidget *AParent = nullptr);

    void SetProject(const TCloudProjectInfo &AProject);

    /** The project being edited; read it back after OK. */
    TCloudProjectInfo FProject;

    QLabel *Lab_Name = nullptr;
    QLabel *Txt_Name = nullptr;
    QLabel *Lab_Password = nullptr;
    QLineEdit *Edt_Password = nullptr;
    QPushButton *Btn_Setting = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent *AEvent) override;
    void Submit() override;
    void ShowRunning(bool AValue) override;
};
