#pragma once

#include <cloud/team/UTeamRecords.h>

#include "UServiceRequestDialog.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

/** The rows both share password dialogs show: the project's name, the password, OK below. */
struct TSharePasswordRows {
    QLabel *NameLabel = nullptr;
    QLabel *Name = nullptr;
    QLabel *PasswordLabel = nullptr;
    QLineEdit *Password = nullptr;
    QPushButton *Ok = nullptr;
};
/** Lays the rows out in AContent; the names are the widgets' object names. */
TSharePasswordRows BuildSharePasswordRows(QWidget *AContent, const char *AName, const char *APasswordLabel,
                                          const char *APassword, const char *AOk);

/**
 * Sets the share password of a published team project. An empty password is
 * allowed (the prototype opens without one); a blank is not. While the service
 * answers the dialog cannot be closed.
 */
class TFormUpdateSharePassword : public TServiceRequestDialog
{
    Q_OBJECT
public:
    /** The longest password the service keeps. */
    static constexpr int MaxPasswordLength = 50;

    explicit TFormUpdateSharePassword(QWidget *AParent = nullptr);

    /** Not owned; its password is edited, and takes the new one when the service agreed. */
    void SetProjectInfo(TProjectInfo *Value);
    /** No blank anywhere and at most MaxPasswordLength characters. */
    static bool IsValidSharePassword(const QString &AText);

    QLabel *Lab_Name = nullptr;
    QLabel *Lab_ProjectTitle = nullptr;
    QLabel *Lab_Pwd = nullptr;
    QLineEdit *Edt_Pwd = nullptr;
    QPushButton *Btn_Ok = nullptr;

protected:
    void InitStringResource() override;
    void Submit() override;
    void ShowRunning(bool AValue) override;

private:
    QPointer<TProjectInfo> FProjectInfo;
};
